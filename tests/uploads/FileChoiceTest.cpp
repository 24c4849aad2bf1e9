// The checks on a picked file: the dialog's filter text, the name and type rules, and the
// hook's size limit with its messages.
#include "MsgBox/SMessageBoxEx.h"
#include "TempFolder.h"
#include "TestDriver.h"
#include "TestUtil.h"
#include "data/CUploadFileInfo.h"
#include "pages/LimiteFileSize.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fills only the two fields these tests vary, the required name and the comma-separated types.
struct Required : CUploadFileInfo {
    Required(const wchar_t* name, const wchar_t* types)
    {
        m_strDisplayName = name;
        m_strFileTypes = types;
    }
};

// The text before the first bar lists "*.type" joined by semicolons; the patterns after it each
// end in a semicolon, and two bars close the filter. An empty, null or "*" name gives "*" in the
// patterns. With no types both halves are empty, which leaves just the three bars.
TEST(BuildFileFilterTest, GivesDescriptionAndPatternsPerType)
{
    const struct {
        const wchar_t* name;
        const wchar_t* types;
        const wchar_t* filter;
    } cases[] = {
        {L"report", L"pdf,doc", L"*.pdf;*.doc|report.pdf;report.doc;||"},
        {L"", L"jpg", L"*.jpg|*.jpg;||"},
        {L"invoice", L"pdf", L"*.pdf|invoice.pdf;||"},
        {L"*", L"pdf,doc", L"*.pdf;*.doc|*.pdf;*.doc;||"},
        {nullptr, L"xls", L"*.xls|*.xls;||"},
        // Parts are used as they are: no trimming, no change of case, empty ones kept.
        {L"年报", L" PDF,,zip", L"*. PDF;*.;*.zip|年报. PDF;年报.;年报.zip;||"},
        {L"x", L"", L"|||"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(BuildFileFilter(c.name, c.types).GetData(), c.filter) << (c.name ? c.name : L"(null)") << " " << c.types;
    }
}

// The name is compared with regard to case and ends at the first dot, so "invoice.final.pdf"
// counts as "invoice". A file without a dot counts as having an empty name: "noextension" fits the
// nameless record but not "invoice". Unlike in the filter, an empty required name is no wildcard;
// only "*" is.
TEST(NameAndTypeMatchTest, NameBeforeTheFirstDotAndTypeAnywhereInTheTypes)
{
    const Required invoice(L"invoice", L"pdf,jpg");
    // Shows that a type is searched as plain text: "jpe" is accepted because it occurs inside
    // "jpeg".
    const Required jpeg(L"invoice", L"pdf,jpeg");
    const Required anyName(L"*", L"pdf");
    const Required noName(L"", L"pdf");
    const struct {
        const wchar_t* file;
        const wchar_t* ext;
        const CUploadFileInfo* info;
        bool match;
    } cases[] = {
        {L"invoice.pdf", L"pdf", &invoice, true},
        {L"Invoice.pdf", L"pdf", &invoice, false},
        {L"invoice2.pdf", L"pdf", &invoice, false},
        {L"invoice.final.pdf", L"pdf", &invoice, true},
        {L"invoice.doc", L"doc", &invoice, false},
        {L"invoice.PDF", L"PDF", &invoice, false},
        {L"invoice.jpe", L"jpe", &jpeg, true},
        {L"whatever.pdf", L"pdf", &anyName, true},
        {L"whatever.doc", L"doc", &anyName, false},
        {L"noextension", L"", &noName, true},
        {L"noextension", L"", &invoice, false},
        {L"invoice.pdf", L"pdf", &noName, false},
        {L"", L"", &noName, true},
        {L"invoice.pdf", L"pdf", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameAndTypeMatch(c.file, c.ext, c.info), c.match) << c.file;
    }
}

class LimiteFileSizeTest : public ::testing::Test {
protected:
    // An answer still armed when a test ends would otherwise wait for a box of the next one.
    void TearDown() override { TestDriver::CancelAnswers(); }
    std::wstring Sparse(const std::wstring& name, __int64 size)
    {
        std::wstring path = m_temp / name;
        EXPECT_TRUE(TestUtil::CreateSparseFile(path, size));
        return path;
    }
    // What the dialog hands the hook for path: the name and the extension's position.
    bool Pick(LimiteFileSize& hook, std::wstring path)
    {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = &path[0];
        const size_t slash = path.find_last_of(L'\\');
        std::wstring title = path.substr(slash + 1);
        ofn.lpstrFileTitle = &title[0];
        // Both positions count characters from the start of the path: "C:\t\a.pdf" has its last
        // backslash at 4, so the name starts at 5 and the extension at 7.
        ofn.nFileOffset = static_cast<WORD>(slash + 1);
        const size_t dot = path.find_last_of(L'.');
        // A dot in a folder's name is not an extension, so it has to come after the last
        // backslash; otherwise the position is 0.
        ofn.nFileExtension = dot != std::wstring::npos && dot > slash ? static_cast<WORD>(dot + 1) : 0;
        OFNOTIFYW notify{};
        notify.hdr.code = CDN_FILEOK;
        notify.lpOFN = &ofn;
        return hook.OnFileOk(&notify);
    }
    // Picks and answers every box; the texts the boxes showed.
    std::vector<std::wstring> PickAnswering(LimiteFileSize& hook, const std::wstring& path, bool& accepted)
    {
        std::vector<std::wstring> seen;
        // Armed before the pick, since a message box holds up the hook until somebody answers it.
        TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_OK, &seen), 3000);
        accepted = Pick(hook, path);
        // No box came, so the waiting answer is withdrawn before it can catch a later one.
        if (seen.empty()) TestDriver::CancelAnswers();
        return seen;
    }

    TempFolder m_temp{L"quill-filechoice"};
    const std::wstring m_folder = m_temp.Path();
};

TEST_F(LimiteFileSizeTest, TenMebibytesAreRefusedOneByteLessIsAccepted)
{
    const Required invoice(L"invoice", L"pdf");
    LimiteFileSize required(&invoice);
    LimiteFileSize free;
    const std::wstring tooLarge = Sparse(L"invoice.pdf", kUploadFileLimit);
    // 10485759 bytes. The name still fits the required "invoice", so the size alone decides
    // between the two files.
    const std::wstring fits = Sparse(L"invoice.final.pdf", kUploadFileLimit - 1);
    EXPECT_EQ(kUploadFileLimit, 10485760);
    // The limit holds with a required record and without one.
    for (LimiteFileSize* hook : {&required, &free}) {
        bool accepted = true;
        EXPECT_EQ(PickAnswering(*hook, tooLarge, accepted), std::vector<std::wstring>{L"上传文件过大，请精简后再上传"});
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(PickAnswering(*hook, fits, accepted).empty());
        EXPECT_TRUE(accepted);
    }
}

TEST_F(LimiteFileSizeTest, RequiredPickWithAnotherNameIsRefusedAFreeOneIsNot)
{
    const Required invoice(L"invoice", L"pdf,jpg");
    // Differs from the required name in the first letter's case only, and at 100 bytes stays far
    // below the size limit.
    const std::wstring other = Sparse(L"Invoice.pdf", 100);
    LimiteFileSize required(&invoice);
    bool accepted = true;
    EXPECT_EQ(PickAnswering(required, other, accepted), std::vector<std::wstring>{L"文件类型或名称不符合"});
    EXPECT_FALSE(accepted);
    LimiteFileSize free;
    EXPECT_TRUE(PickAnswering(free, other, accepted).empty());
    EXPECT_TRUE(accepted);
    // A name typed into the dialog that names no file, or a folder, is refused.
    for (const std::wstring& nothing : {m_folder + L"\\gone.pdf", m_folder}) {
        // The free hook has no required name to compare, yet a pick that is no file brings the
        // same message as a wrong name.
        EXPECT_EQ(PickAnswering(free, nothing, accepted), std::vector<std::wstring>{L"文件类型或名称不符合"});
        EXPECT_FALSE(accepted);
    }
    // Without notification data both calls return true, so the hook refuses nothing.
    EXPECT_TRUE(required.OnFileOk(nullptr));
    EXPECT_TRUE(required.OnInitDone(nullptr));
}

} // namespace
