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

    // A valid activity with only a free-upload requirement for up to two files.
    static void SetFreeUploadActivity()
    {
        CActivityInfo activity;
        activity.m_nTaskId = 7200;
        activity.m_nContextId = 520;
        activity.m_strContextText = L"某公司";
        activity.m_nContextCode = 3200;
        activity.m_strTitle = L"补充资料";
        activity.m_strStartDate = L"2020-01-01";
        activity.m_bValid = true;
        auto* requirement = new CRequirement;
        requirement->m_nId = 41;
        requirement->m_nType = 3;
        requirement->m_strParams = L"{\"fileCount\": \"2\", \"ext\": \"pdf\"}";
        activity.m_lstRequirement.Add(requirement);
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

} // namespace
