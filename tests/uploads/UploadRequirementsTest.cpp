// What the upload page reads from its requirement documents, apart from the page.
#include "pages/UploadRequirements.h"
#include <gtest/gtest.h>
#include <climits>
#include <string>

namespace {

// Lets each case list its requirements in document order, which matters below because a later
// entry can replace an earlier one.
void Add(BaseLib::CList<CRequirement>& list, int nId, int nType, const wchar_t* pstrParams)
{
    auto* pRequirement = new CRequirement;
    pRequirement->m_nId = nId;
    pRequirement->m_nType = nType;
    pRequirement->m_strParams = pstrParams;
    list.Add(pRequirement);
}

} // namespace

TEST(UploadRequirementsTest, SwitchesTakeZeroAndZeroOneButNotOne)
{
    const struct {
        const wchar_t* pstrType;
        bool bOn;
    } cases[] = {{L"0", true}, {L"01", true}, {L"1", false}, {L"", false}, {L"00", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(UploadRequirements::IsSwitchOnAsZero(c.pstrType), c.bOn) << c.pstrType;
        BaseLib::CList<CRequirement> list;
        // The empty spelling gives {"fileType":""}, so the key is present with an empty value, not
        // missing.
        const std::wstring params = std::wstring(L"{\"fileType\":\"") + c.pstrType + L"\"}";
        Add(list, 1, CRequirement::kOptions, params.c_str());
        Add(list, 2, CRequirement::kOptionsAlt, params.c_str());
        // The same JSON goes in under both option types and the two getters must come out
        // opposite: "01" gives re-upload true and upload-each false, "00" the reverse.
        const UploadRequirements read(list);
        EXPECT_EQ(read.IsReUpload(), c.bOn) << c.pstrType;
        EXPECT_EQ(read.IsUploadEach(), !c.bOn) << c.pstrType;
    }
}

TEST(UploadRequirementsTest, TheLastFreeUploadRequirementGivesTheAreaAndAnUnreadableOneOnlyItsId)
{
    BaseLib::CList<CRequirement> list;
    // -1 means no area at all, which keeps it apart from the 0 that an unreadable count gives.
    EXPECT_EQ(UploadRequirements(list).GetMaxFiles(), -1) << "no free-upload area";
    Add(list, 7, CRequirement::kUpload, L"{\"fileCount\":\"3\",\"desc\":\"说明\",\"ext\":\"pdf\"}");
    // A null entry must be skipped without ending the read, or the id would stay 7 instead of 8.
    list.Add(nullptr);
    Add(list, 8, CRequirement::kUpload, L"not json");
    const UploadRequirements read(list);
    EXPECT_EQ(read.GetFreeRequirementId(), 8);
    EXPECT_EQ(read.GetMaxFiles(), 3);
    EXPECT_STREQ(read.GetFreeDesc().GetData(), L"说明");
    EXPECT_STREQ(read.GetFreeExt().GetData(), L"pdf");
}

TEST(UploadRequirementsTest, FileCountsFollowAtolAndStayInRange)
{
    const struct {
        const wchar_t* pstrText;
        // " 12x" skips the blank and stops at the x; -4 is raised to 0, and a number too large for
        // an int ends at INT_MAX instead of wrapping.
        int nCount;
    } cases[] = {{L"5", 5}, {L" 12x", 12}, {L"-4", 0}, {L"", 0}, {L"abc", 0}, {L"99999999999", INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(UploadRequirements::ParseFileCount(c.pstrText), c.nCount) << c.pstrText;
}
