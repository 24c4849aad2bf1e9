// The tax-patch and feedback pages on the reference channel service over a temporary store:
// the files really arrive in the records' folders or the folder the user chose, the store
// keeps the events, file states and download history, and the opened files are seen through
// a recorder program the shell starts for a made-up type.
#include "PageDriver.h"
#include "OpenRecording.h"

using namespace PageDriver;

namespace {

const wchar_t kTaxFiles[] = L"TaxFiles";
const wchar_t kFeedBack[] = L"FeedBack";

const char kActivity[] = R"({
  "title": "补丁与反馈", "startDate": "2026-12-01", "endDate": "2099-12-31", "content": "",
  "taskId": 7001, "contextId": 501, "contextText": "示例", "contextCode": 3101, "valid": true,
  "downloads": [
    { "id": 101, "fileName": "说明.qbxdoc", "localFolder": "%STORE%\\local\\downloads\\",
      "serverRef": "说明.qbxdoc", "downloadId": 8101, "displayName": "说明", "state": 0 },
    { "id": 102, "fileName": "没有来源.qbxdoc", "localFolder": "%STORE%\\local\\downloads\\",
      "serverRef": "没有来源.qbxdoc", "downloadId": 8102, "displayName": "没有来源", "state": 0 },
    { "id": 103, "fileName": "另存.qbxdoc", "localFolder": "%STORE%\\local\\downloads\\",
      "serverRef": "另存.qbxdoc", "downloadId": 8103, "displayName": "另存", "state": 0 }
  ],
  "feedback": [
    { "files": [] },
    { "files": [ { "id": 401, "fileName": "意见.qbxdoc", "localFolder": "%STORE%\\local\\downloads\\",
                   "serverRef": "意见.qbxdoc", "state": 0 } ] }
  ]
})";

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class DownloadStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_plugin = new Plugin;
        // bin/ is laid out as the client installs the plug-in, beside the reference service.
        ASSERT_TRUE(s_plugin->Load(TestUtil::ExeFolder()));
    }
    static void TearDownTestSuite() { delete s_plugin; }

    void SetUp() override
    {
        ASSERT_TRUE(m_recording.IsRegistered());
        m_store = m_temp / L"store";
        m_user = m_temp / L"用户的文件夹";
        fs::create_directories(m_store / L"activities");
        fs::create_directories(m_store / L"local"); // the service makes downloads\ inside
        fs::create_directories(m_user);
        WriteFile(m_store / L"activities" / L"1001.json", kActivity);
        for (const wchar_t* source : {L"说明.qbxdoc", L"另存.qbxdoc", L"意见.qbxdoc"})
            WriteFile(m_store / L"files" / source, "from the service");
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", m_store.c_str());
    }
    void TearDown() override
    {
        s_plugin->CloseAll();
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
    }

    HWND Show()
    {
        HWND window = s_plugin->Show(L"1001");
        EXPECT_NE(window, nullptr);
        return window;
    }

    fs::path Local(const wchar_t* name) const { return m_store / L"local" / L"downloads" / name; }
    std::string Events() const { return TempFolder::ReadFile(m_store / L"events.log"); }

    TempFolder m_temp{L"quill-downloadstore"};
    fs::path m_store;
    fs::path m_user;
    OpenRecording m_recording{L"qbxdoc"};
    static Plugin* s_plugin;
};

Plugin* DownloadStoreTest::s_plugin = nullptr;

} // namespace

TEST_F(DownloadStoreTest, DownloadOpenSaveAsAndFeedBackWorkAgainstTheStore)
{
    HWND window = Show();
    ASSERT_EQ(RowCount(window, kTaxFiles), 3);
    ASSERT_EQ(RowCount(window, kFeedBack), 1);

    // Download and open.
    AnswerFileBox(L"ok");
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    EXPECT_EQ(TempFolder::ReadFile(Local(L"说明.qbxdoc")), "from the service");
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_TRUE(fs::equivalent(fs::path(m_recording.Opened()[0]), Local(L"说明.qbxdoc")));
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 1), L"已下载");
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 2).rfind(L"已下载 ", 0), 0u) << "the service's information";
    EXPECT_EQ(Links(window, kTaxFiles, 0), L"open");
    EXPECT_EQ(Count(Events(), "\"item\":\"8101\""), 2);
    EXPECT_EQ(Count(Events(), "\"event\":1,"), 1);

    // A source the service lacks: the row says so and nothing arrives.
    std::vector<std::wstring> seen;
    AnswerFileBox(L"ok");
    AnswerMessageBox(SMB_OK, &seen);
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 1, L"down"));
    EXPECT_EQ(seen, std::vector<std::wstring>{kDownloadFailed});
    EXPECT_FALSE(fs::exists(Local(L"没有来源.qbxdoc")));
    EXPECT_EQ(Cell(window, kTaxFiles, 1, 1), L"未下载");
    EXPECT_EQ(Count(Events(), "\"item\":\"8102\""), 0);

    // Save as: into the user's folder, outside the store, and not opened.
    AnswerSaveAs(m_user.wstring());
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 2, L"down"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(TempFolder::ReadFile(m_user / L"另存.qbxdoc"), "from the service");
    EXPECT_FALSE(fs::exists(Local(L"另存.qbxdoc")));
    EXPECT_EQ(Count(Events(), "\"item\":\"8103\""), 1);
    EXPECT_EQ(m_recording.Opened().size(), 1u);

    // The feedback file.
    ASSERT_TRUE(ShowFeedBackPage(window));
    AnswerFileBox(L"ok");
    ASSERT_TRUE(ClickLink(window, kFeedBack, 0, L"downfeed"));
    EXPECT_EQ(TempFolder::ReadFile(Local(L"意见.qbxdoc")), "from the service");
    ASSERT_TRUE(m_recording.WaitForOpened(2));
    EXPECT_TRUE(fs::equivalent(fs::path(m_recording.Opened()[1]), Local(L"意见.qbxdoc")));
    EXPECT_EQ(Links(window, kFeedBack, 0), L"open");
    const std::string state = TempFolder::ReadFile(m_store / L"state.json");
    EXPECT_NE(state.find("\"1:401\""), std::string::npos) << state;

    // What the store kept shows in a new window: the downloads through their history, the
    // feedback file through its reported state.
    s_plugin->CloseAll();
    window = Show();
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 1), L"已下载");
    EXPECT_EQ(Cell(window, kTaxFiles, 1, 1), L"未下载");
    EXPECT_EQ(Cell(window, kFeedBack, 0, 1), L"已下载");
}
