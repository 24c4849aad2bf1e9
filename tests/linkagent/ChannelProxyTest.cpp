#include "StoreFixture.h"
#include <memory>
#include <thread>

using namespace StoreTest;

namespace {

const char kActivity[] = u8R"({
  "title": "增值税申报提醒", "startDate": "2026-12-01", "endDate": "2027-01-31",
  "content": "正文", "spare3": "备用", "taskId": 77, "contextId": 5,
  "contextText": "某公司", "contextCode": 33, "valid": false,
  "downloads": [{"id": 1, "fileName": "补丁.pdf", "localFolder": "%STORE%\\local\\",
                 "serverRef": "补丁.pdf", "downloadId": 9, "displayName": "补丁"}],
  "uploads": [{"id": 2, "requirementId": 11, "displayName": "报表", "fileTypes": "pdf"}],
  "forms": [{"id": 3, "requirementId": 12, "formFolder": "%STORE%\\forms\\表一",
             "displayName": "表一"}],
  "requirements": [{"id": 11, "type": 0, "params": {"fileName": "报表", "ext": "pdf"}},
                   {"id": 12, "type": 2, "params": "{\"formName\":\"表一\"}"}],
  "feedback": [{"files": [{"id": 4, "fileName": "意见.txt", "feedBackText": "通过"}]},
               "not a group"]
})";

class ChannelProxyTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        WriteStore(L"activities\\1001.json", kActivity);
    }
    std::unique_ptr<CActivityInfo> Fetch(int number, bool expected = true)
    {
        auto info = std::make_unique<CActivityInfo>();
        EXPECT_EQ(m_pProxy->GetActivityInfo(number, info.get()), expected);
        return info;
    }
};

TEST_F(ChannelProxyTest, FillsEveryListAndExpandsTheStoreFolder)
{
    auto info = Fetch(1001);
    EXPECT_STREQ(info->m_strTitle, L"增值税申报提醒");
    EXPECT_STREQ(info->m_strSpare3, L"备用");
    EXPECT_EQ(info->m_nContextCode, 33);
    EXPECT_FALSE(info->m_bValid);
    ASSERT_EQ(info->m_lstDownload.GetSize(), 1);
    EXPECT_EQ(std::wstring(info->m_lstDownload[0]->m_strLocalFolder), m_strStore + L"\\local\\");
    EXPECT_EQ(info->m_lstDownload[0]->m_nDownloadId, 9);
    EXPECT_STREQ(info->m_lstDownload[0]->m_strFileKind, L"0");
    ASSERT_EQ(info->m_lstForm.GetSize(), 1);
    EXPECT_STREQ(info->m_lstForm[0]->m_strFileKind, L"1");
    EXPECT_EQ(std::wstring(info->m_lstForm[0]->m_strFormFolder), m_strStore + L"\\forms\\表一");
    ASSERT_EQ(info->m_lstRequirement.GetSize(), 2);
    EXPECT_STREQ(info->m_lstRequirement[0]->m_strParams, L"{\"ext\":\"pdf\",\"fileName\":\"报表\"}");
    EXPECT_STREQ(info->m_lstRequirement[1]->m_strParams, L"{\"formName\":\"表一\"}");
    ASSERT_EQ(info->m_lstFeedBack.GetSize(), 1) << "a group that is not an object is skipped";
    ASSERT_EQ(info->m_lstFeedBack[0]->m_lstFile.GetSize(), 1);
    EXPECT_STREQ(info->m_lstFeedBack[0]->m_lstFile[0]->m_strFeedBackText, L"通过");

    // A second fill of the same record replaces the lists instead of doubling them.
    ASSERT_TRUE(m_pProxy->GetActivityInfo(1001, info.get()));
    EXPECT_EQ(info->m_lstDownload.GetSize(), 1);
    EXPECT_EQ(info->m_lstFeedBack[0]->m_lstFile.GetSize(), 1);
}

TEST_F(ChannelProxyTest, ReportsSurviveARestartOfTheLibrary)
{
    auto before = Fetch(1001);
    EXPECT_FALSE(before->m_bRead);
    const std::wstring data = m_strStore + L"\\forms\\表一\\数据.xml";
    m_pProxy->MarkRead(L"1001", 1);
    m_pProxy->ReportCompletion(L"77", 2);
    m_pProxy->UpdateFileState(2, 1, L"已上传 今天", 1);
    m_pProxy->UpdateFileState(4, 1, L"已下载 今天", 1);
    m_pProxy->UpdateFileState(3, 1, L"", 2);
    m_pProxy->SaveFormFile(data.c_str(), before->m_lstForm[0]);
    m_pProxy->ReportEvent(5, L"某公司", nullptr, 2, 33);

    ReloadChannel();
    auto after = Fetch(1001);
    EXPECT_TRUE(after->m_bRead);
    EXPECT_EQ(after->m_nCompletion, 1) << "code 2 is partly done";
    EXPECT_EQ(after->m_lstUpload[0]->m_nState, 1);
    EXPECT_STREQ(after->m_lstUpload[0]->m_strUploadInfo, L"已上传 今天");
    EXPECT_EQ(after->m_lstFeedBack[0]->m_lstFile[0]->m_nState, 1);
    EXPECT_EQ(after->m_lstForm[0]->m_nState, 1);
    EXPECT_STREQ(after->m_lstForm[0]->m_strFileName, L"数据.xml");
    EXPECT_EQ(std::wstring(after->m_lstForm[0]->m_strLocalFolder), m_strStore + L"\\forms\\表一");
    const std::string events = ReadOrEmpty(StorePath(L"events.log"));
    EXPECT_EQ(CountLines(events), 1);
    EXPECT_NE(events.find(u8"\"contextText\":\"某公司\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"event\":2"), std::string::npos) << events;
}

TEST_F(ChannelProxyTest, DamagedActivityFileFailsWithOneLogLineAndStaysUnchanged)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", std::string(kActivity).substr(0, 200)},
        {"not JSON", "hello"},
        {"empty", ""},
        {"array at the top", "[1, 2]"},
        // Used to be a stack overflow risk: deep nesting must fail, not crash.
        {"nested too deep", "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(L"activities\\1002.json", c.bytes);
        const int lines = LogLines();
        auto info = Fetch(1002, false);
        EXPECT_EQ(LogLines(), lines + 1);
        EXPECT_EQ(ReadOrEmpty(StorePath(L"activities\\1002.json")), c.bytes);
        EXPECT_EQ(info->m_lstDownload.GetSize(), 0);
        EXPECT_TRUE(info->m_strTitle.IsEmpty());
    }
    const int lines = LogLines();
    Fetch(1999, false);
    EXPECT_EQ(LogLines(), lines + 1) << "a missing activity is logged too";
}

TEST_F(ChannelProxyTest, DamagedStateIsNeverOverwritten)
{
    const std::string damaged = "{\"read\": {\"1001\": tru";
    WriteStore(L"state.json", damaged);
    m_pProxy->MarkRead(L"1001", 1);
    m_pProxy->ReportCompletion(L"77", 1);
    m_pProxy->UpdateFileState(2, 1, L"x", 1);
    EXPECT_EQ(ReadOrEmpty(StorePath(L"state.json")), damaged);
    Fetch(1001, false);
}

TEST_F(ChannelProxyTest, StoreWriteFailingHalfWayKeepsTheOldContent)
{
    m_pProxy->MarkRead(L"1001", 1);
    const std::string old = ReadOrEmpty(StorePath(L"state.json"));
    ASSERT_FALSE(old.empty());
    const std::vector<std::wstring> files = FileNames(m_strStore);

    WriteSettings("{\"failAfterBytes\": 10}");
    m_pProxy->UpdateFileState(2, 1, L"已上传", 1);
    EXPECT_EQ(ReadOrEmpty(StorePath(L"state.json")), old);
    std::vector<std::wstring> expected = files;
    expected.insert(std::lower_bound(expected.begin(), expected.end(), L"settings.json"),
                    L"settings.json");
    EXPECT_EQ(FileNames(m_strStore), expected) << "no temporary file is left behind";

    WriteSettings("{}");
    m_pProxy->UpdateFileState(2, 1, L"已上传", 1);
    EXPECT_NE(ReadOrEmpty(StorePath(L"state.json")), old);
}

TEST_F(ChannelProxyTest, AccountInfoIsReadButNeverLogged)
{
    WriteStore(L"account.json", u8R"({"account": "acc-s3cret", "tenant": "ten-s3cret",
        "userName": "张会计", "taxNumber": "9131", "serverAddress": "https://x.invalid"})");
    BaseLib::CTString account, tenant, user, tax, server;
    ASSERT_TRUE(m_pProxy->GetAccountInfo(&account, &tenant, &user, &tax, &server));
    EXPECT_STREQ(account, L"acc-s3cret");
    EXPECT_STREQ(tenant, L"ten-s3cret");
    EXPECT_STREQ(user, L"张会计");
    EXPECT_TRUE(m_pProxy->GetAccountInfo(&account, nullptr, nullptr, nullptr, nullptr));

    WriteStore(L"account.json", "{\"account\": \"acc-s3cret\", \"tenant\": ");
    EXPECT_FALSE(m_pProxy->GetAccountInfo(&account, &tenant, &user, &tax, &server));
    EXPECT_EQ(ReadOrEmpty(m_strLog).find("s3cret"), std::string::npos);
}

TEST_F(ChannelProxyTest, UiThreadAndWorkerUseTheProxyAtOnce)
{
    WriteStore(L"files\\补丁.pdf", std::string(300000, 'p'));
    const int kCount = 30;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            CDownLoadFileInfo file;
            file.m_strFileName = (L"补丁" + std::to_wstring(i) + L".pdf").c_str();
            file.m_strServerRef = L"补丁.pdf";
            file.m_strLocalFolder = m_strLocal.c_str();
            EXPECT_TRUE(m_pProxy->DownloadFile(&file, 33));
        }
    });
    for (int i = 1; i <= kCount; ++i) m_pProxy->UpdateFileState(i, 1, L"", 2);
    worker.join();

    ReloadChannel();
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(5, L"某公司", 33, nullptr, &history, &downloads));
    EXPECT_EQ(downloads.GetSize(), kCount);
    const std::string state = ReadOrEmpty(StorePath(L"state.json"));
    for (int i = 1; i <= kCount; ++i) {
        EXPECT_NE(state.find("\"2:" + std::to_string(i) + "\""), std::string::npos) << i;
    }
}

} // namespace

namespace {

// The shipped sample store is hand-written: every activity must load as the demo expects.
TEST_F(StoreFixture, SampleStoreLoadsEveryActivity)
{
    const std::wstring sample = Join(ExeFolder(), L"LinkAgentStore");
    SetEnvironmentVariableW(L"LINKAGENT_STORE", sample.c_str());
    const struct {
        int number, downloads, uploads, forms, requirements, feedback;
        bool valid;
    } cases[] = {
        {1001, 2, 2, 1, 3, 1, true}, {1002, 1, 0, 0, 0, 0, true}, {1003, 0, 0, 1, 1, 0, false},
        {1004, 1, 1, 1, 2, 0, true}, {1005, 0, 0, 0, 0, 0, true}, {1006, 0, 0, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CActivityInfo info;
        ASSERT_TRUE(m_pProxy->GetActivityInfo(c.number, &info));
        EXPECT_FALSE(info.m_strTitle.IsEmpty());
        EXPECT_EQ(info.m_lstDownload.GetSize(), c.downloads);
        EXPECT_EQ(info.m_lstUpload.GetSize(), c.uploads);
        EXPECT_EQ(info.m_lstForm.GetSize(), c.forms);
        EXPECT_EQ(info.m_lstRequirement.GetSize(), c.requirements);
        EXPECT_EQ(info.m_lstFeedBack.GetSize(), c.feedback);
        EXPECT_EQ(info.m_bValid, c.valid);
        for (int i = 0; i < info.m_lstForm.GetSize(); ++i) {
            const std::wstring folder(info.m_lstForm[i]->m_strFormFolder);
            EXPECT_TRUE(Exists(Join(folder, L"form.cll")) && Exists(Join(folder, L"form-definition.xml")))
                << Utf8(folder.c_str());
        }
    }
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(504, L"示例科技有限公司", 3104, nullptr, &history, &downloads));
    ASSERT_EQ(history.GetSize(), 2);
    for (int i = 0; i < history.GetSize(); ++i) {
        EXPECT_TRUE(Exists(Join(Join(sample, L"files"), history[i]->m_strServerRef.GetData())));
    }
    EXPECT_EQ(downloads.GetSize(), 1);
}

} // namespace
