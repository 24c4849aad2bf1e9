// The upload page against the recording channel, which answers a transfer as a case needs
// and changes no record: what the page does when the service reports success but leaves the
// file's state as it was.
#include "UploadPageFixture.h"
#include "RecordingControl.h"
#include "data/Records.h"

using namespace UploadTest;

namespace {

class UploadRecordingTest : public UploadPageFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_control.Load(TestUtil::FolderFromEnvironment(L"QUILL_FIXTURES") + L"\\recording"));
        LoadPlugin(L"recording");
    }

    // A valid activity without records.
    static void FillValidActivity(CActivityInfo& activity, int nTaskId, int nContextCode, const wchar_t* pstrTitle)
    {
        activity.m_nTaskId = nTaskId;
        activity.m_nContextId = 520;
        activity.m_strContextText = L"某公司";
        activity.m_nContextCode = nContextCode;
        activity.m_strTitle = pstrTitle;
        activity.m_strStartDate = L"2020-01-01";
        activity.m_bValid = true;
    }

    static void AddRequirement(CActivityInfo& activity, int nId, int nType, const wchar_t* pstrParams)
    {
        auto* requirement = new CRequirement;
        requirement->m_nId = nId;
        requirement->m_nType = nType;
        requirement->m_strParams = pstrParams;
        activity.m_lstRequirement.Add(requirement);
    }

    // A valid activity with only a free-upload requirement for up to two files.
    static void SetFreeUploadActivity()
    {
        CActivityInfo activity;
        FillValidActivity(activity, 7200, 3200, L"补充资料");
        AddRequirement(activity, 41, 3, L"{\"fileCount\": \"2\", \"ext\": \"pdf\"}");
        s_control.SetActivity(activity);
    }

    static RecordingControl s_control;
};

RecordingControl UploadRecordingTest::s_control;

TEST_F(UploadRecordingTest, FreeFileLeftNotUploadedOffersUploadAgainButNoRemoval)
{
    s_control.Reset();
    SetFreeUploadActivity();
    ASSERT_NE(Open(1200), nullptr);
    const std::wstring file = UserFile(L"附件.pdf");
    ASSERT_TRUE(Drop(Control(L"ReadyUpload"), {file}).empty());
    ASSERT_EQ(Rows(L"ReadyUpload")[0].buttons, (std::vector<std::wstring>{L"singleupload", L"remove"}));

    EXPECT_TRUE(Click(Button(L"ReadyUpload", 0, L"singleupload")).empty());
    EXPECT_EQ(s_control.CallCount(L"UploadFiles"), 1);
    const RowView row = Rows(L"ReadyUpload")[0];
    EXPECT_EQ(row.labels[0], L"未上传");
    EXPECT_EQ(row.buttons, std::vector<std::wstring>{L"singleupload"});
    // Free files do not count towards the activity's completion.
    EXPECT_EQ(s_control.CallCount(L"ReportCompletion"), 1);
}

// The service may take the rows' reports after a batch in one durable write: the page opens a
// batch around them and closes it before the completion is reported.
TEST_F(UploadRecordingTest, RowReportsAfterABatchUploadGoInOneReportBatch)
{
    s_control.Reset();
    CActivityInfo activity;
    FillValidActivity(activity, 7201, 3201, L"批量资料");
    for (int i = 0; i < 2; ++i) {
        auto* upload = new CUploadFileInfo;
        upload->m_nId = 301 + i;
        upload->m_nRequirementId = 51 + i;
        upload->m_strDisplayName = i == 0 ? L"甲" : L"乙";
        upload->m_strFileTypes = L"pdf";
        activity.m_lstUpload.Add(upload);
        AddRequirement(activity, upload->m_nRequirementId, 0, L"{}");
    }
    AddRequirement(activity, 59, 101, L"{\"fileType\": \"0\"}");
    s_control.SetActivity(activity);
    // As a service does: the batch's records come back uploaded.
    s_control.SetHook(L"UploadFiles", [](const wchar_t*, void* record, void*) {
        auto* files = static_cast<BaseLib::CList<CUploadFileInfo>*>(record);
        for (int i = 0; i < files->GetSize(); ++i) files->GetAt(i)->m_nState = 1;
        return true;
    }, nullptr);
    ASSERT_NE(Open(1201), nullptr);
    ASSERT_TRUE(Drop(Row(L"MustUpload", 0), {UserFile(L"甲.pdf")}).empty());
    ASSERT_TRUE(Drop(Row(L"MustUpload", 1), {UserFile(L"乙.pdf")}).empty());

    const std::wstring before = s_control.Calls();
    EXPECT_TRUE(Click(Control(L"StartUpdate")).empty());
    std::vector<std::wstring> after;
    std::wstring calls = s_control.Calls().substr(before.size());
    for (size_t at = 0, end; at < calls.size(); at = end + 1) {
        end = calls.find(L'\n', at);
        if (end == std::wstring::npos) end = calls.size();
        const std::wstring line = calls.substr(at, end - at);
        if (!line.empty()) after.push_back(line.substr(0, line.find(L'(')));
    }
    EXPECT_EQ(after, (std::vector<std::wstring>{L"UploadFiles", L"OpenReportBatch", L"SaveUploadFile",
                                                L"UpdateFileState", L"SaveUploadFile", L"UpdateFileState",
                                                L"CloseReportBatch", L"ReportCompletion", L"ReportEvent"}))
        << calls;
}

} // namespace
