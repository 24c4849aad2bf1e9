// The tax-patch and feedback pages in a real activity window, on the recording channel: what
// the rows show, what they ask, what they open (seen through a recorder program the shell
// starts for a made-up type) and every call they make to the channel service.
#include "PageDriver.h"
#include "ModalSteps.h"
#include "OpenRecording.h"
#include "RecordingControl.h"
#include "SampleActivity.h"
#include "data/Records.h"

#include <sstream>

using namespace PageDriver;

namespace {

const wchar_t kTaxFiles[] = L"TaxFiles";
const wchar_t kFeedBack[] = L"FeedBack";

// Searching backwards from position 0 can match only at the start of a line, so this is a
// starts-with test. A caller may therefore give just the leading arguments, as in
// "UpdateFileState(42,1,", and leave the rest open.
int CountLines(const std::wstring& calls, const std::wstring& prefix)
{
    int count = 0;
    std::wistringstream in(calls);
    for (std::wstring line; std::getline(in, line);) count += line.rfind(prefix, 0) == 0;
    return count;
}

// Acts for the service in DownloadFile: puts the file into the record's folder and marks the
// record downloaded, as the reference service does.
bool ServeDownload(const wchar_t*, void* record, void*)
{
    auto* info = static_cast<CDownLoadFileInfo*>(record);
    const fs::path folder(info->m_strLocalFolder.GetData());
    std::ofstream(folder / info->m_strFileName.GetData(), std::ios::binary) << "served";
    info->m_nState = 1;
    // The time is a fixed text, so the tests can compare the row's third column and the reported
    // state with it exactly.
    info->m_strDownloadInfo = L"已下载 2026-12-24 08:00";
    return true;
}

// The plugin and the recording channel are loaded once for the suite, while the activity, the
// folders and the recorder are new for each test. A test fills the activity, calls Open, clicks
// links in the rows and then compares the recorded calls, the files on disk and what was opened.
// Answers to modal boxes are queued before the click that brings the box up.
class DownloadPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = TestUtil::FolderFromEnvironment(L"QUILL_FIXTURES") + L"\\recording";
        s_plugin = new Plugin;
        s_control = new RecordingControl;
        ASSERT_TRUE(s_control->Load(s_folder));
        ASSERT_TRUE(s_plugin->Load(s_folder));
    }
    static void TearDownTestSuite()
    {
        delete s_plugin;
        delete s_control;
    }

    void SetUp() override
    {
        // Without the registered type the openings could not be observed, so the test stops here.
        ASSERT_TRUE(m_recording.IsRegistered());
        // The channel is shared by the suite, and calls left from an earlier test would spoil the
        // counts.
        control().Reset();
        control().SetHook(L"DownloadFile", &ServeDownload, nullptr);
        FillSampleActivity(activity);
        activity.m_strTitle = L"税务补丁";
        // A date far ahead keeps the activity from ending by date, whatever day the tests run.
        activity.m_strEndDate = L"2099-12-31";
        // Two separate folders let a test tell a file put in the record's own folder from one
        // saved where the user chose.
        m_local = m_temp / L"本地";
        m_chosen = m_temp / L"另存";
        fs::create_directories(m_local);
        fs::create_directories(m_chosen);
    }
    void TearDown() override
    {
        // The windows close before the fixture's members, among them the activity and the
        // temporary folder, are destroyed.
        s_plugin->CloseAll();
        EXPECT_TRUE(TestDriver::AllAnswered()) << "a window the test expected never came";
    }

    static RecordingControl& control() { return *s_control; }

    // A download record in the local folder (with its trailing separator, as the service
    // gives it).
    CDownLoadFileInfo* AddDownload(int id, const wchar_t* name, int state, const std::wstring& folder = L"")
    {
        auto* info = new CDownLoadFileInfo;
        info->m_nId = id;
        // Record 1 reports itself as "8001", record 2 as "8002". The prefix "80 in a count thus
        // covers the rows with ids 1 to 99.
        info->m_nDownloadId = 8000 + id;
        info->m_strFileName = name;
        info->m_strDisplayName = (L"补丁" + std::to_wstring(id)).c_str();
        // The joined path is a temporary that lives until the end of this statement, long enough
        // for the assignment to read it.
        info->m_strLocalFolder = folder.empty() ? (m_local.wstring() + L"\\").c_str() : folder.c_str();
        info->m_nState = state;
        activity.m_lstDownload.Add(info);
        return info;
    }

    CFeedBackFileInfo* NewFeedBackFile(int id, const wchar_t* name, int state)
    {
        auto* info = new CFeedBackFileInfo;
        info->m_nId = id;
        info->m_strFileName = name;
        info->m_strLocalFolder = (m_local.wstring() + L"\\").c_str();
        info->m_nState = state;
        // A failed attempt has to report this text unchanged, whereas a served download replaces
        // it.
        info->m_strDownloadInfo = L"反馈";
        return info;
    }
    // Null files are added as they come, and an empty list makes a group without files; both are
    // inputs the feedback page has to cope with.
    CFeedBackInfo* AddFeedBackGroup(std::initializer_list<CFeedBackFileInfo*> files)
    {
        auto* group = new CFeedBackInfo;
        for (CFeedBackFileInfo* file : files) group->m_lstFile.Add(file);
        activity.m_lstFeedBack.Add(group);
        return group;
    }

    HWND Open()
    {
        // The activity goes to the channel first, because the window gets it from there while it
        // opens.
        control().SetActivity(activity);
        HWND window = s_plugin->Show(L"1001");
        // This is an EXPECT since the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(window, nullptr);
        return window;
    }

    std::wstring Calls() const { return control().Calls(); }
    // The rows' ReportEvent calls (they name their download) with that event code.
    int CountEvent(int code) const
    {
        int count = 0;
        std::wistringstream in(Calls());
        // The code and the closing argument are matched at the end of the line, the fixed
        // arguments at its start, and the download id between them is left open. For code 2,
        // ReportEvent(501,"ctx","8001",2,3101) counts and the same call with 1 does not. The
        // length check keeps the unsigned subtraction from wrapping on a line shorter than the
        // tail.
        const std::wstring tail = L"," + std::to_wstring(code) + L",3101)";
        for (std::wstring line; std::getline(in, line);) {
            count += line.rfind(L"ReportEvent(501,\"ctx\",\"", 0) == 0 && line.size() > tail.size() &&
                     line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        }
        return count;
    }
    int Completions() const { return control().CallCount(L"ReportCompletion"); }
    int Downloads() const { return control().CallCount(L"DownloadFile"); }

    CActivityInfo activity;
    TempFolder m_temp{L"quill-downloads"};
    fs::path m_local;
    fs::path m_chosen;
    OpenRecording m_recording{L"qbxdoc"};

    // GoogleTest makes a new fixture object for each test, so what the whole suite shares has to
    // be static.
    static std::wstring s_folder;
    static Plugin* s_plugin;
    static RecordingControl* s_control;
};

std::wstring DownloadPagesTest::s_folder;
Plugin* DownloadPagesTest::s_plugin = nullptr;
RecordingControl* DownloadPagesTest::s_control = nullptr;

} // namespace

TEST_F(DownloadPagesTest, RowsShowTheirStateAndTheLinksOfAValidActivityOnly)
{
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "not valid");
        // The activity object lives through both passes, so the rows of the first are dropped
        // before new ones are added.
        activity.m_lstDownload.Empty();
        activity.m_bValid = valid;
        AddDownload(1, L"a.qbxdoc", 0);
        AddDownload(2, L"b.qbxdoc", 1)->m_strDownloadInfo = L"已下载 2026-12-01";
        // State 7 is neither new nor downloaded: the row then shows no state text and offers no
        // link, even in a valid activity.
        AddDownload(3, L"c.qbxdoc", 7);
        activity.m_lstDownload.Add(nullptr);
        HWND window = Open();
        ASSERT_EQ(RowCount(window, kTaxFiles), 4);
        const struct {
            const wchar_t *name, *state, *info, *link;
        } rows[] = {
            {L"补丁1", L"未下载", L"", L"down"},
            {L"补丁2", L"已下载", L"已下载 2026-12-01", L"open"},
            {L"补丁3", L"", L"", L""},
            {L"", L"未下载", L"", L"down"}, // the null entry: an empty record
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Cell(window, kTaxFiles, i, 0), rows[i].name) << i;
            EXPECT_EQ(Cell(window, kTaxFiles, i, 1), rows[i].state) << i;
            EXPECT_EQ(Cell(window, kTaxFiles, i, 2), rows[i].info) << i;
            // Validity touches the links alone; name, state and info are expected to be the same
            // in both passes.
            EXPECT_EQ(Links(window, kTaxFiles, i), valid ? rows[i].link : L"") << i;
        }
        s_plugin->CloseAll();
    }
}

TEST_F(DownloadPagesTest, TheCompletionCountsDownloadedRows)
{
    // The activity has no other page that counts, so the tax-patch page alone decides.
    const struct {
        const char* what;
        std::vector<int> states;
        // The code handed to ReportCompletion: 1 when all rows are downloaded, 0 when all are new,
        // 2 otherwise. {0, 3} gives 2 although nothing in it is downloaded.
        int code;
    } cases[] = {
        {"all downloaded", {1, 1}, 1}, {"none downloaded", {0, 0}, 0}, {"a mixture", {1, 0}, 2},
        {"another state among downloaded rows", {1, 3}, 2}, {"another state among new rows", {0, 3}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        activity.m_lstDownload.Empty();
        int id = 0;
        for (int state : c.states) AddDownload(++id, L"a.qbxdoc", state);
        // Clearing the calls for each case lets the check below ask for exactly one report per
        // opening.
        control().Reset();
        Open();
        EXPECT_EQ(CountLines(Calls(), L"ReportCompletion(\"7001\"," + std::to_wstring(c.code) + L")"), 1) << TestUtil::Utf8(Calls().c_str());
        s_plugin->CloseAll();
    }
}

TEST_F(DownloadPagesTest, OpeningADownloadedFileWhoseCopyIsGoneFetchesItAndReportsTheOpeningOnly)
{
    // The record says downloaded, but no file is written to the folder, so the link has to fetch
    // before it can open.
    AddDownload(1, L"说明.qbxdoc", 1);
    HWND window = Open();
    // Opening the window has already reported completion, so later checks compare with this count
    // instead of zero.
    const int completions = Completions();
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"open"));
    EXPECT_EQ(Downloads(), 1);
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_EQ(fs::path(m_recording.Opened()[0]), m_local / L"说明.qbxdoc");
    // The folder is compared as the same place on disk, not as text, so a trailing separator or
    // another spelling makes no difference.
    EXPECT_TRUE(fs::equivalent(fs::path(m_recording.WorkingFolders()[0]), m_local));
    EXPECT_EQ(CountEvent(2), 1);
    EXPECT_EQ(CountLines(Calls(), L"ReportEvent(501,\"ctx\",\"8001\",2,3101)"), 1);
    EXPECT_EQ(CountEvent(1), 0) << "a fetched copy is no new download";
    EXPECT_EQ(Completions(), completions);
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 2), L"已下载 2026-12-24 08:00") << "the row shows what the service set";
}

TEST_F(DownloadPagesTest, OkForAFilePresentInTheFolderOpensItWithoutADownload)
{
    // The folder with and without its trailing separator: both name the same file.
    for (const std::wstring& folder : {m_local.wstring() + L"\\", m_local.wstring()}) {
        SCOPED_TRACE(TestUtil::Utf8(folder.c_str()));
        activity.m_lstDownload.Empty();
        // The state is 0 although the file lies in the folder: the row has to find the file itself
        // and change to downloaded without asking the service.
        AddDownload(1, L"已在.qbxdoc", 0, folder);
        WriteFile(m_local / L"已在.qbxdoc");
        // An opening left from the first pass would satisfy the wait for one opening in the
        // second.
        m_recording.Clear();
        control().Reset();
        control().SetHook(L"DownloadFile", &ServeDownload, nullptr);
        HWND window = Open();
        const int completions = Completions();
        // The click does not return until the modal box has closed, so its answer must be waiting
        // beforehand.
        AnswerFileBox(L"ok");
        ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
        EXPECT_TRUE(TestDriver::AllAnswered());
        EXPECT_EQ(Downloads(), 0);
        EXPECT_EQ(Cell(window, kTaxFiles, 0, 1), L"已下载");
        EXPECT_EQ(Links(window, kTaxFiles, 0), L"open");
        ASSERT_TRUE(m_recording.WaitForOpened(1));
        EXPECT_EQ(fs::path(m_recording.Opened()[0]), m_local / L"已在.qbxdoc");
        EXPECT_EQ(CountEvent(2), 1);
        EXPECT_EQ(CountEvent(1), 0);
        // The row now counts as downloaded, so the activity's completion is reported again.
        EXPECT_EQ(Completions(), completions + 1);
        EXPECT_EQ(CountLines(Calls(), L"ReportCompletion(\"7001\",1)"), 1) << "the only row is now downloaded";
        s_plugin->CloseAll();
    }
}

TEST_F(DownloadPagesTest, OkForAMissingFileDownloadsReportsAndOpensIt)
{
    AddDownload(1, L"新.qbxdoc", 0);
    HWND window = Open();
    const int completions = Completions();
    AnswerFileBox(L"ok");
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    EXPECT_EQ(Downloads(), 1);
    // Event code 1 stands for a download and 2 for an opening; this path reports one of each.
    EXPECT_EQ(CountLines(Calls(), L"ReportEvent(501,\"ctx\",\"8001\",1,3101)"), 1);
    EXPECT_EQ(Completions(), completions + 1);
    EXPECT_EQ(CountLines(Calls(), L"ReportCompletion(\"7001\",1)"), 1) << "the only row is now downloaded";
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_EQ(CountEvent(2), 1);
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 1), L"已下载");
    EXPECT_EQ(Links(window, kTaxFiles, 0), L"open");
}

TEST_F(DownloadPagesTest, SaveAsDownloadsIntoTheChosenFolderWhichLaterOpeningsUse)
{
    AddDownload(1, L"另存.qbxdoc", 0);
    HWND window = Open();
    const int completions = Completions();
    // Picks the other folder in place of the plain ok, which would use the record's own.
    AnswerSaveAs(m_chosen.wstring());
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_TRUE(fs::exists(m_chosen / L"另存.qbxdoc"));
    EXPECT_FALSE(fs::exists(m_local / L"另存.qbxdoc"));
    EXPECT_EQ(CountEvent(1), 1);
    EXPECT_EQ(Completions(), completions + 1);
    EXPECT_TRUE(m_recording.NothingOpened()) << "a file saved elsewhere is not opened";
    EXPECT_EQ(CountEvent(2), 0);

    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"open"));
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    // The row remembers the chosen folder after the save, so the second click finds the file
    // there.
    EXPECT_EQ(fs::path(m_recording.Opened()[0]), m_chosen / L"另存.qbxdoc");
    EXPECT_EQ(Downloads(), 1) << "the file is where the user saved it";
    EXPECT_EQ(CountEvent(2), 1);
}

TEST_F(DownloadPagesTest, CancellingTheFileBoxDoesNothing)
{
    AddDownload(1, L"a.qbxdoc", 0);
    HWND window = Open();
    // The whole call text is kept, so even a single extra event or completion report would show as
    // a difference.
    const std::wstring before = Calls();
    AnswerFileBox(L"cancel");
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(Calls(), before);
    EXPECT_EQ(Links(window, kTaxFiles, 0), L"down");
    EXPECT_TRUE(m_recording.NothingOpened());
}

TEST_F(DownloadPagesTest, AFailedDownloadSaysSoAndReportsNothing)
{
    // The hook from SetUp would serve the file, so it is removed before the service is told to
    // fail.
    control().SetHook(L"DownloadFile", nullptr, nullptr);
    control().SetResult(L"DownloadFile", false);
    AddDownload(1, L"a.qbxdoc", 0);
    // This row counts as downloaded but has no file on disk, so its open link must try a download
    // too, and fails like the first.
    AddDownload(2, L"b.qbxdoc", 1);
    HWND window = Open();
    const int completions = Completions();
    std::vector<std::wstring> seen;
    AnswerFileBox(L"ok");
    AnswerMessageBox(SMB_OK, &seen);
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    // The open link brings no file box, so here the failure message is the sole answer to queue.
    AnswerMessageBox(SMB_OK, &seen);
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 1, L"open"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(seen, (std::vector<std::wstring>{kDownloadFailed, kDownloadFailed}));
    EXPECT_EQ(Downloads(), 2);
    EXPECT_EQ(CountLines(Calls(), L"ReportEvent(501,\"ctx\",\"80"), 0);
    EXPECT_EQ(Completions(), completions);
    EXPECT_EQ(Cell(window, kTaxFiles, 0, 1), L"未下载");
    EXPECT_TRUE(m_recording.NothingOpened());
}

TEST_F(DownloadPagesTest, AnUnsignedProgramRunsOnlyAfterTheUserConfirms)
{
    AddDownload(1, L"补丁安装.exe", 1);
    // The program is a copy of the recorder itself, so running it leaves a record that the test
    // can read.
    fs::copy_file(OpenRecording::RecorderPath(), m_local / L"补丁安装.exe");
    HWND window = Open();
    std::vector<std::wstring> seen;
    AnswerMessageBox(SMB_NO, &seen);
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"open"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find(L"补丁安装.exe"), std::wstring::npos) << "the question names the file";
    EXPECT_TRUE(m_recording.NothingOpened());
    EXPECT_EQ(CountEvent(2), 0) << "a declined program was not opened";

    AnswerMessageBox(SMB_YES, &seen);
    // Declining leaves the row as it was: the same link is there to click again, and the question
    // is asked a second time.
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"open"));
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_TRUE(fs::equivalent(fs::path(m_recording.Opened()[0]), m_local / L"补丁安装.exe"));
    EXPECT_EQ(CountEvent(2), 1);
    EXPECT_EQ(Downloads(), 0);
}

TEST_F(DownloadPagesTest, NamesThatAreNotPlainFileNamesAreNeverFetchedOrOpened)
{
    // Each of these exists somewhere the name points to, so a slip would open or overwrite it.
    WriteFile(m_temp / L"x.qbxdoc");
    WriteFile(m_local / L"a" / L"b.qbxdoc");
    const std::wstring huge = std::wstring(5000, L'长') + L".qbxdoc";
    // In order: two climbs to the parent folder, an absolute path, two paths into a subfolder, two
    // device names (one with an extension), a named stream of a file, a name far longer than a
    // path component may be, and an empty name.
    const wchar_t* names[] = {L"..\\x.qbxdoc", L"../x.qbxdoc", L"C:\\Windows\\x.dll", L"a/b.qbxdoc",
                              L"a\\b.qbxdoc", L"CON", L"nul.qbxdoc", L"x.qbxdoc:s", huge.c_str(), L""};
    int id = 0;
    for (const wchar_t* name : names) {
        // Each name gets a downloaded and a new row, so both links are tried: ten names give
        // twenty rows, the even ones downloaded.
        AddDownload(++id, name, 1);
        AddDownload(++id, name, 0);
    }
    // Taken after the bait files are written, so that the later comparison shows any file that was
    // added or removed.
    const std::vector<std::wstring> before = m_temp.Files();
    HWND window = Open();
    std::vector<std::wstring> seen;
    for (int row = 0; row < id; ++row) {
        SCOPED_TRACE(row);
        const bool downloaded = row % 2 == 0;
        // A new row asks with the file box first and then shows the message; a downloaded row goes
        // straight to the message.
        if (!downloaded) AnswerFileBox(L"ok");
        AnswerMessageBox(SMB_OK, &seen);
        ASSERT_TRUE(ClickLink(window, kTaxFiles, row, downloaded ? L"open" : L"down"));
        EXPECT_TRUE(TestDriver::AllAnswered());
    }
    // Trying again could not help, so the message does not ask for it.
    EXPECT_EQ(seen, std::vector<std::wstring>(static_cast<size_t>(id), kInvalidFileName));
    EXPECT_EQ(Downloads(), 0) << "the service never gets such a name";
    EXPECT_EQ(CountLines(Calls(), L"ReportEvent(501,\"ctx\",\"80"), 0);
    EXPECT_EQ(m_temp.Files(), before);
    EXPECT_TRUE(m_recording.NothingOpened());
}

TEST_F(DownloadPagesTest, FeedBackRowsComeFromEveryFileOfEveryGroup)
{
    activity.m_bValid = true;
    // The null file, the empty group and the null group add no rows: 2 + 0 + 0 + 3 makes the five
    // expected below.
    AddFeedBackGroup({NewFeedBackFile(1, L"一.qbxdoc", 0), nullptr, NewFeedBackFile(2, L"二.qbxdoc", 1)});
    AddFeedBackGroup({});
    activity.m_lstFeedBack.Add(nullptr);
    AddFeedBackGroup({NewFeedBackFile(3, L"三.qbxdoc", 0), NewFeedBackFile(4, L"四.qbxdoc", 7),
                      NewFeedBackFile(5, L"五.qbxdoc", 0)});
    HWND window = Open();
    ASSERT_EQ(RowCount(window, kFeedBack), 5);
    const wchar_t* names[] = {L"一.qbxdoc", L"二.qbxdoc", L"三.qbxdoc", L"四.qbxdoc", L"五.qbxdoc"};
    // The fourth file has state 7 and still reads 已下载. On this page any state here other than 0
    // shows as downloaded, unlike the tax-patch page, where 7 shows nothing.
    const wchar_t* states[] = {L"未下载", L"已下载", L"未下载", L"已下载", L"未下载"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Cell(window, kFeedBack, i, 0), names[i]);
        EXPECT_EQ(Cell(window, kFeedBack, i, 1), states[i]);
        EXPECT_EQ(Cell(window, kFeedBack, i, 2), L"反馈");
        EXPECT_EQ(Links(window, kFeedBack, i), L"downfeed") << "a new row offers a download whatever its state";
    }
    EXPECT_EQ(control().CallCount(L"UpdateFileState"), 0) << "nothing is reported before an action";
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(CountLines(Calls(), L"ReportCompletion(\"7001\",1)"), 1) << "feedback takes no part in completion";
}

TEST_F(DownloadPagesTest, EveryFeedBackDownloadAttemptReportsTheRowsState)
{
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "not valid");
        activity.m_lstFeedBack.Empty();
        activity.m_bValid = valid;
        AddFeedBackGroup({NewFeedBackFile(41, L"意见.qbxdoc", 0), NewFeedBackFile(42, L"失败.qbxdoc", 0)});
        control().Reset();
        control().SetHook(L"DownloadFile", &ServeDownload, nullptr);
        m_recording.Clear();
        // The first pass leaves the served file behind, and with it in place ok would open the
        // file without a download. Removing a file that is not there is no error.
        fs::remove(m_local / L"意见.qbxdoc");
        HWND window = Open();
        ASSERT_TRUE(ShowFeedBackPage(window));

        AnswerFileBox(L"ok");
        ASSERT_TRUE(ClickLink(window, kFeedBack, 0, L"downfeed"));
        EXPECT_EQ(Downloads(), 1) << "the first link downloads, as its caption says";
        EXPECT_EQ(CountLines(Calls(), L"UpdateFileState(41,1,\"已下载 2026-12-24 08:00\",1)"), 1);
        // The first link was offered even in an activity that is not valid. After an attempt the
        // links follow validity, so there the row ends with none.
        EXPECT_EQ(Links(window, kFeedBack, 0), valid ? L"open" : L"");
        ASSERT_TRUE(m_recording.WaitForOpened(1));
        EXPECT_EQ(fs::path(m_recording.Opened()[0]), m_local / L"意见.qbxdoc");
        EXPECT_EQ(CountLines(Calls(), L"ReportEvent(501,\"ctx\",\""), 0) << "feedback rows report no events";

        // From here on the service fails, for the second row.
        control().SetHook(L"DownloadFile", nullptr, nullptr);
        control().SetResult(L"DownloadFile", false);
        AnswerFileBox(L"ok");
        AnswerMessageBox(SMB_OK, nullptr);
        ASSERT_TRUE(ClickLink(window, kFeedBack, 1, L"downfeed"));
        // The failed attempt reports the state and the text the record had before, 0 and 反馈.
        EXPECT_EQ(CountLines(Calls(), L"UpdateFileState(42,0,\"反馈\",1)"), 1) << "a failed attempt reports too";
        EXPECT_EQ(Links(window, kFeedBack, 1), valid ? L"down" : L"");
        s_plugin->CloseAll();
    }
}

TEST_F(DownloadPagesTest, FeedBackFilesPresentOpenWithoutADownloadAndSaveAsKeepsTheFolder)
{
    // The first file is marked downloaded and is on disk; the second is new and missing, so it
    // needs the service.
    AddFeedBackGroup({NewFeedBackFile(41, L"意见.qbxdoc", 1), NewFeedBackFile(42, L"另存.qbxdoc", 0)});
    WriteFile(m_local / L"意见.qbxdoc");
    HWND window = Open();
    ASSERT_TRUE(ShowFeedBackPage(window));

    AnswerFileBox(L"ok");
    ASSERT_TRUE(ClickLink(window, kFeedBack, 0, L"downfeed"));
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_EQ(Downloads(), 0);
    EXPECT_EQ(control().CallCount(L"UpdateFileState"), 0) << "no attempt, nothing to report";

    AnswerSaveAs(m_chosen.wstring());
    ASSERT_TRUE(ClickLink(window, kFeedBack, 1, L"downfeed"));
    EXPECT_TRUE(fs::exists(m_chosen / L"另存.qbxdoc"));
    // The prefix stops after the state, as the text that follows is checked elsewhere.
    EXPECT_EQ(CountLines(Calls(), L"UpdateFileState(42,1,"), 1);
    EXPECT_EQ(m_recording.Opened().size(), 1u) << "a file saved elsewhere is not opened";

    // With the copy gone, the open link has to download again, and into the chosen folder, not the
    // record's own.
    fs::remove(m_chosen / L"另存.qbxdoc");
    ASSERT_TRUE(ClickLink(window, kFeedBack, 1, L"open"));
    EXPECT_EQ(Downloads(), 2) << "a deleted copy is fetched again";
    EXPECT_EQ(CountLines(Calls(), L"UpdateFileState(42,1,"), 2);
    // The recorder counts from the start of the test, so the first file's opening is number one
    // and this one number two.
    ASSERT_TRUE(m_recording.WaitForOpened(2));
    EXPECT_EQ(fs::path(m_recording.Opened()[1]), m_chosen / L"另存.qbxdoc");
}

TEST_F(DownloadPagesTest, AFeedBackPageWithoutFilesSaysSo)
{
    // A group without files and a null group both leave the page without a single row.
    AddFeedBackGroup({});
    activity.m_lstFeedBack.Add(nullptr);
    HWND window = Open();
    ASSERT_TRUE(ShowFeedBackPage(window));
    DuiLib::CControlUI* notice = TestDriver::FindControl(window, L"nofeedback");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(std::wstring(notice->GetText().GetData()), L"暂无反馈文件");
    EXPECT_TRUE(notice->IsVisible());
}

TEST_F(DownloadPagesTest, TheActivityWindowTakesNoInputWhileTheFileBoxIsOpen)
{
    AddDownload(1, L"a.qbxdoc", 0);
    HWND window = Open();
    // Both start with the value the test does not want, so a handler that never ran would fail the
    // checks.
    bool enabled = true;
    HWND owner = nullptr;
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), [&](HWND box) {
        // Must be read while the box is up, because the window is enabled again once the box
        // closes.
        enabled = ::IsWindowEnabled(window) != FALSE;
        owner = ::GetWindow(box, GW_OWNER);
        TestDriver::ClickControl(L"cancel")(box);
    });
    ASSERT_TRUE(ClickLink(window, kTaxFiles, 0, L"down"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_FALSE(enabled);
    EXPECT_EQ(owner, window);
    EXPECT_TRUE(::IsWindowEnabled(window));
}

// Another activity shown on the same reader while a download of the first runs: the transfer
// finishes and is reported, but nothing more of the first activity appears, neither the
// question before running the program nor the program.
TEST_F(DownloadPagesTest, AnotherActivityShownDuringADownloadLetsItFinishAndShowsNothingMoreOfIt)
{
    // A program is used because opening it would first ask a question, which gives the test two
    // things that must not appear.
    AddDownload(1, L"补丁安装.exe", 0);
    HWND first = Open();
    ASSERT_NE(first, nullptr);
    Handles::unique_handle go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The transfer is held back with the event that the steps below set, so it is still running
    // when the second activity is shown.
    control().SetDelay(L"DownloadFile", 10000, go.Get());
    HWND second = nullptr;
    bool goneAtOnce = false;
    ModalSteps during([&] {
        // Until the progress window exists the download has not started, and the step is left for
        // a later try.
        if (TestDriver::FindWindowWithControl(L"progress") == nullptr) return false;
        EXPECT_TRUE(s_plugin->LastReader()->ShowActivity(L"host", 0, L"1002"));
        // The first activity leaves the screen, transfer included, but its window waits for
        // the transfer instead of destroying the progress window under it.
        goneAtOnce = ::IsWindow(first) && !::IsWindowVisible(first) &&
                     TestDriver::FindWindowWithControl(L"progress") == nullptr;
        // With a null parent this walks the top-level windows of that class, each search
        // continuing after the last one found; a window other than the first belongs to the second
        // activity.
        for (HWND h = nullptr; (h = ::FindWindowExW(nullptr, h, TestUtil::kDetailWindowClass, nullptr)) != nullptr;) {
            if (h != first) second = h;
        }
        ::SetEvent(go.Get());
        return true;
    });
    std::vector<std::wstring> seen;
    AnswerFileBox(L"ok");
    // If the question did come up, this would answer it and leave its text in seen, instead of
    // letting the test hang.
    TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_YES, &seen), 2000);
    ASSERT_TRUE(ClickLink(first, kTaxFiles, 0, L"down"));
    ASSERT_TRUE(during.Done());
    EXPECT_TRUE(goneAtOnce);
    control().SetDelay(L"DownloadFile", 0);
    // The first window can go only after the transfer has ended, so the messages are pumped until
    // it has.
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !::IsWindow(first); }));
    // Waits longer than the 2000 given to the queued answer, so a late question would still be
    // caught.
    TestDriver::PumpUntil([] { return TestDriver::PendingAnswers() == 0; }, 4000);
    EXPECT_TRUE(seen.empty()) << "a question of the first activity came up";
    // The expected outcome leaves the answer unused, so it is withdrawn before TearDown checks for
    // leftovers.
    TestDriver::CancelAnswers();
    EXPECT_TRUE(fs::exists(m_local / L"补丁安装.exe")) << "the download finished";
    EXPECT_EQ(CountEvent(1), 1);
    EXPECT_TRUE(m_recording.NothingOpened());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(::IsWindowVisible(second));
    EXPECT_TRUE(::IsWindowEnabled(second));
    EXPECT_EQ(::GetActiveWindow(), second);
}

TEST_F(DownloadPagesTest, ReleasingTheReaderWhileTheFileBoxIsOpenClosesTheBoxAndDownloadsNothing)
{
    AddDownload(1, L"a.qbxdoc", 0);
    HWND window = Open();
    bool boxGone = false;
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), [&](HWND box) {
        IReader* reader = s_plugin->LastReader();
        // The helper gives up the reader before it is released, because TearDown still calls
        // CloseAll afterwards.
        s_plugin->Forget(reader);
        reader->Release();
        boxGone = TestDriver::PumpUntil([box] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 2000);
        // Left open, the box would still download and open the file.
        if (!boxGone) TestDriver::ClickControl(L"cancel")(box);
    });
    // The result is not checked, because the window is torn down in the middle of this click.
    ClickLink(window, kTaxFiles, 0, L"down");
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_TRUE(boxGone);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !::IsWindow(window); }));
    EXPECT_EQ(Downloads(), 0);
    EXPECT_TRUE(m_recording.NothingOpened());
}

// The rows load the channel library after the window has: a library that stops answering a
// proxy in between leaves the rows without a channel.
bool LoseTheProxyForTheRows(const wchar_t*, void*, void* context)
{
    auto* control = static_cast<RecordingControl*>(context);
    // The first request for the activity leaves the proxy working; at the second, requests for a
    // proxy begin to fail.
    if (control->CallCount(L"GetActivityInfo") == 2) control->SetResult(L"GetChannelProxy", false);
    return true;
}

TEST_F(DownloadPagesTest, RowsWithoutTheChannelStayEmptyAndTheMessageComesOncePerPage)
{
    AddDownload(1, L"a.qbxdoc", 1);
    AddDownload(2, L"b.qbxdoc", 1);
    AddFeedBackGroup({NewFeedBackFile(41, L"一.qbxdoc", 0), NewFeedBackFile(42, L"二.qbxdoc", 0)});
    AddFeedBackGroup({NewFeedBackFile(43, L"三.qbxdoc", 0)});
    control().SetHook(L"GetActivityInfo", &LoseTheProxyForTheRows, s_control);
    // Room for three boxes: a box for every row would use them all.
    int boxes = 0;
    std::wstring text;
    for (int i = 0; i < 3; ++i) {
        TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), [&](HWND box) {
            ++boxes;
            // In a system message box the text is the static control with the id 0xFFFF.
            wchar_t buffer[64] = {};
            ::GetDlgItemTextW(box, 0xFFFF, buffer, 64);
            text = buffer;
            TestDriver::PressButton(IDOK)(box);
        }, 3000);
    }
    HWND window = Open();
    // Three answers of 3000 each fit into this wait, so a second or third box would have time to
    // show itself.
    TestDriver::PumpUntil([] { return TestDriver::PendingAnswers() == 0; }, 10000);
    TestDriver::CancelAnswers();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, L"LinkAgent 不见了快找老钱");

    // Three files in two groups: losing the channel takes away what the feedback rows show, not
    // the rows.
    ASSERT_EQ(RowCount(window, kFeedBack), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(window, kFeedBack, i)->GetCount(), 0) << "a feedback row stays empty";
    ASSERT_EQ(RowCount(window, kTaxFiles), 2);
    for (int i = 0; i < 2; ++i) {
        // A tax-patch row still shows its columns, for an empty record.
        EXPECT_EQ(Cell(window, kTaxFiles, i, 0), L"");
        EXPECT_EQ(Cell(window, kTaxFiles, i, 1), L"未下载");
        EXPECT_EQ(Links(window, kTaxFiles, i), L"down");
    }
    // The channel object is shared with the tests that follow, so the proxy is switched on again.
    control().SetResult(L"GetChannelProxy", true);
}

TEST_F(DownloadPagesTest, ThousandsOfRowsAndEmptyGroupsBuildTheirPages)
{
    // The states alternate 0 and 1, giving 1000 new and 1000 downloaded rows, which is why
    // completion is reported as 2.
    for (int i = 0; i < 2000; ++i) AddDownload(i + 1, L"a.qbxdoc", i % 2);
    for (int i = 0; i < 1000; ++i) AddFeedBackGroup({});
    // The one file comes after a thousand empty groups, so the page has to walk through all of
    // them to build its row.
    AddFeedBackGroup({NewFeedBackFile(9, L"唯一.qbxdoc", 0)});
    HWND window = Open();
    EXPECT_EQ(RowCount(window, kTaxFiles), 2000);
    EXPECT_EQ(RowCount(window, kFeedBack), 1);
    EXPECT_EQ(CountLines(Calls(), L"ReportCompletion(\"7001\",2)"), 1);
    ::UpdateWindow(window);
    EXPECT_TRUE(::IsWindow(window));
}
