/*
 * Checks the channel proxy of LinkAgent.dll against a store folder on disk: activity records,
 * reports kept in state.json, file transfers, account data and the event log. A test writes store
 * files, calls m_pProxy, then looks at the filled record or at the raw bytes of the file.
 * ReloadChannel plays the part of a restart, so what is read after it has to come from disk. Two
 * tests start this program again as child processes; an environment variable then diverts a static
 * initializer into reporting to the same store, and the parent checks that no report was lost.
 */
#include "StoreFixture.h"
#include "TestUtil.h"
#include <json/json.h>
#include <memory>
#include <set>
#include <thread>

using namespace StoreTest;

namespace {

// Holds "params" once as an object and once as a string of JSON, and a feedback entry that is no
// object, so one fill meets all three cases. The ids matter too: reports in the tests below refer
// to upload 2, form 3, feedback file 4 and task 77.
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
    // Returns the record even when the call fails, so a test can check that nothing was filled in.
    // Each call starts from a new record, so no value is carried over from an earlier fetch.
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
    // The JSON gives no kind; the proxy sets "0" for a download and "1" for a form.
    EXPECT_STREQ(info->m_lstDownload[0]->m_strFileKind, L"0");
    ASSERT_EQ(info->m_lstForm.GetSize(), 1);
    EXPECT_STREQ(info->m_lstForm[0]->m_strFileKind, L"1");
    EXPECT_EQ(std::wstring(info->m_lstForm[0]->m_strFormFolder), m_strStore + L"\\forms\\表一");
    ASSERT_EQ(info->m_lstRequirement.GetSize(), 2);
    // An object is turned into compact text with its keys in sorted order, so "ext" comes before
    // "fileName" although the file has them the other way round. The string form below keeps its
    // text.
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

namespace {

FILETIME LastWrite(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

// The asserts leave this helper only, not the calling test, which goes on with the failure
// recorded.
void SetLastWrite(const std::wstring& path, FILETIME time)
{
    Handles::unique_file file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

// Every character of these titles takes three UTF-8 bytes. Seven characters for seven keep the
// file size (21 bytes each), while the five of the "other size" case make the file 6 bytes
// shorter. The old title must occur in kActivity, or replace would throw.
std::string WithTitle(const char* title)
{
    std::string text = kActivity;
    const std::string old = u8"增值税申报提醒";
    return text.replace(text.find(old), old.size(), title);
}

} // namespace

// Fetched documents are kept between calls: every kind of change to a file must still show.
TEST_F(ChannelProxyTest, AChangedActivityOrStateFileIsReadAgain)
{
    const std::wstring path = StorePath(L"activities\\1001.json");
    const struct {
        const char* what;
        std::string bytes;
        bool keepTime;   // the rewrite restores the old last write time
        const wchar_t* title;
    } cases[] = {
        {"same size, later time", WithTitle(u8"消费税申报提醒"), false, L"消费税申报提醒"},
        {"other size, same time", WithTitle(u8"印花税提醒"), true, L"印花税提醒"},
    };
    FILETIME time = LastWrite(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the proxy hold the current document first. Without this call the fetch after the
        // rewrite could be a first read and would prove nothing.
        Fetch(1001);
        const FILETIME before = LastWrite(path);
        WriteStore(L"activities\\1001.json", c.bytes);
        if (c.keepTime) {
            SetLastWrite(path, before);
        } else {
            // A fresh time even where the file system's clock is coarse.
            time.dwLowDateTime += 10000000;
            // Carries into the high half when the low half wrapped: 4294967295 + 10000000 leaves
            // 9999999, which is less than what was added. The step is one second in units of 100
            // ns.
            if (time.dwLowDateTime < 10000000) ++time.dwHighDateTime;
            SetLastWrite(path, time);
        }
        EXPECT_STREQ(Fetch(1001)->m_strTitle, c.title);
    }

    // A document kept from the last good read must not hide that the file is now damaged, or gone.
    WriteStore(L"activities\\1001.json", "{\"title\": ");
    Fetch(1001, false);
    DeleteFileW(path.c_str());
    Fetch(1001, false);

    // state.json written by another process, not through this library.
    WriteStore(L"activities\\1001.json", kActivity);
    EXPECT_FALSE(Fetch(1001)->m_bRead);
    WriteStore(L"state.json", "{\"read\": {\"1001\": true}}");
    EXPECT_TRUE(Fetch(1001)->m_bRead);
    // "false" is one byte longer than "true", so this change shows in the size even when both
    // writes get the same time.
    WriteStore(L"state.json", "{\"read\": {\"1001\": false}}");
    EXPECT_FALSE(Fetch(1001)->m_bRead);

    // The same activity number in another store is another file.
    const std::wstring other = Join(m_strRoot, L"other");
    MakeFolder(other);
    MakeFolder(Join(other, L"activities"));
    WriteBytes(Join(other, L"activities\\1001.json"), WithTitle(u8"另一个库"));
    // The library is not reloaded here, so the store folder has to be looked up again on each
    // call. Going back to the first store below must bring back its own title, not the one read
    // last.
    SetEnvironmentVariableW(L"LINKAGENT_STORE", other.c_str());
    EXPECT_STREQ(Fetch(1001)->m_strTitle, L"另一个库");
    SetEnvironmentVariableW(L"LINKAGENT_STORE", m_strStore.c_str());
    EXPECT_STREQ(Fetch(1001)->m_strTitle, L"增值税申报提醒");
}

// Each report starts from the state.json this library wrote last, unless the file changed.
TEST_F(ChannelProxyTest, AReportKeepsWhatAnotherProcessWroteSinceTheLastOne)
{
    const std::wstring path = StorePath(L"state.json");
    const struct {
        const char* what;
        bool sameSize;
        bool sameTime;   // another file of the same size and time renamed over it, as a
                         // writer in another process does within one tick of the clock
    } cases[] = {{"other size", false, false},
                 {"same size, later time", true, false},
                 {"same size and time, another file", true, true}};
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pre-increment gives the cases ids 11, 12 and 13, so none of them meets a key of an
        // earlier one.
        m_pProxy->UpdateFileState(++id, 1, L"x", 1);
        std::string text = ReadOrEmpty(path);
        const FILETIME before = LastWrite(path);
        if (c.sameSize) {
            // The quotes are part of the search, so at is the opening quote and at + 1 the letter.
            // Swapping one letter keeps the size.
            const size_t at = text.find("\"x\"");
            ASSERT_NE(at, std::string::npos);
            text[at + 1] = 'y';
        } else {
            // The key is the last argument of UpdateFileState and the id: the first case reported
            // id 11 with 1, which is "1:11".
            text = "{\"fileStates\": {\"1:" + std::to_string(id) + "\": {\"state\": 1, \"info\": \"y\"}}}";
        }
        if (c.sameTime) {
            const std::wstring other = StorePath(L"other-writer.json");
            WriteBytes(other, text);
            // Set before the rename, which keeps a file's last write time. Size and time then
            // equal those of the replaced file, and only the identity of the file tells them
            // apart.
            SetLastWrite(other, before);
            ASSERT_TRUE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
        } else {
            WriteStore(L"state.json", text);
            FILETIME later = before;
            // One step of the high half is 2^32 units of 100 ns, about seven minutes, so no carry
            // is needed.
            later.dwHighDateTime += 1;
            SetLastWrite(path, later);
        }

        m_pProxy->ReportCompletion(L"77", 1);
        const std::string after = ReadOrEmpty(path);
        // Three things must hold: the new report is in, the other writer's "y" is kept, and the
        // "x" this library wrote earlier does not come back from memory.
        EXPECT_NE(after.find("\"77\""), std::string::npos) << after;
        EXPECT_NE(after.find("\"y\""), std::string::npos) << after;
        EXPECT_EQ(after.find("\"x\""), std::string::npos) << after;
        WriteStore(L"state.json", "{}");
    }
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
    // The proxy splits this path: the record later shows the last part as the file name and the
    // rest as the local folder.
    m_pProxy->SaveFormFile(data.c_str(), before->m_lstForm[0]);
    m_pProxy->ReportEvent(5, L"某公司", nullptr, 2, 33);

    // Drops what the library holds in memory, so the checks below see only what reached the disk.
    ReloadChannel();
    auto after = Fetch(1001);
    EXPECT_TRUE(after->m_bRead);
    // The codes passed to ReportCompletion are not the values in the record: 2 comes back as 1
    // here, and 1 comes back as 2 in TemporariesLeftByAKilledProcessBlockNoWrite.
    EXPECT_EQ(after->m_nCompletion, 1) << "code 2 is partly done";
    EXPECT_EQ(after->m_lstUpload[0]->m_nState, 1);
    EXPECT_STREQ(after->m_lstUpload[0]->m_strUploadInfo, L"已上传 今天");
    EXPECT_EQ(after->m_lstFeedBack[0]->m_lstFile[0]->m_nState, 1);
    EXPECT_EQ(after->m_lstForm[0]->m_nState, 1);
    EXPECT_STREQ(after->m_lstForm[0]->m_strFileName, L"数据.xml");
    EXPECT_EQ(std::wstring(after->m_lstForm[0]->m_strLocalFolder), m_strStore + L"\\forms\\表一");
    const std::string events = ReadOrEmpty(StorePath(L"events.log"));
    // Only ReportEvent adds to events.log; the five reports before it must leave no line there.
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
        // Taken anew for each case, so that every damaged file has to add exactly one line of its
        // own.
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
    // Cut off inside "true", so the text is not valid JSON. Starting over from an empty state
    // would wipe the read flags it still holds, so each report has to leave the bytes alone.
    const std::string damaged = "{\"read\": {\"1001\": tru";
    WriteStore(L"state.json", damaged);
    m_pProxy->MarkRead(L"1001", 1);
    m_pProxy->ReportCompletion(L"77", 1);
    m_pProxy->UpdateFileState(2, 1, L"x", 1);
    EXPECT_EQ(ReadOrEmpty(StorePath(L"state.json")), damaged);
    // The activity file itself is intact. The fetch fails because of the state, instead of showing
    // the activity as unread.
    Fetch(1001, false);
}

TEST_F(ChannelProxyTest, StoreWriteFailingHalfWayKeepsTheOldContent)
{
    m_pProxy->MarkRead(L"1001", 1);
    const std::string old = ReadOrEmpty(StorePath(L"state.json"));
    ASSERT_FALSE(old.empty());
    // Listed before WriteSettings adds its own file, which is why settings.json is put into the
    // expected list further down.
    const std::vector<std::wstring> files = FileNames(m_strStore);

    WriteSettings("{\"failAfterBytes\": 10}");
    m_pProxy->UpdateFileState(2, 1, L"已上传", 1);
    EXPECT_EQ(ReadOrEmpty(StorePath(L"state.json")), old);
    EXPECT_NE(ReadOrEmpty(m_strLog).find("(error 112)"), std::string::npos)
        << "the log names the real error (disk full): " << ReadOrEmpty(m_strLog);
    std::vector<std::wstring> expected = files;
    // FileNames is compared in sorted order, and lower_bound both needs that order and keeps it.
    expected.insert(std::lower_bound(expected.begin(), expected.end(), L"settings.json"),
                    L"settings.json");
    EXPECT_EQ(FileNames(m_strStore), expected) << "no temporary file is left behind";

    WriteSettings("{}");
    // The same report again, now without the limit: the failed attempt must not stop a later one.
    m_pProxy->UpdateFileState(2, 1, L"已上传", 1);
    EXPECT_NE(ReadOrEmpty(StorePath(L"state.json")), old);
}

// What a killed process leaves: its temporary files, named after its process id and a
// counter that starts again at 1 in the next process (and process ids repeat).
void LeaveTemporaries(const std::wstring& folder, DWORD pid, const char* bytes)
{
    // A counter that starts again at 1 would run into 64 taken names in a row, so trying just the
    // next few numbers is not enough. Process 4242 with n = 1 gives ~linkagent-4242-1.tmp.
    for (int n = 1; n <= 64; ++n) {
        WriteBytes(Join(folder, L"~linkagent-" + std::to_wstring(pid) + L"-" + std::to_wstring(n) + L".tmp"),
                   bytes);
    }
}

void AgeFile(const std::wstring& path, int days)
{
    Handles::unique_file file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME is two 32-bit halves, so the subtraction goes through one 64-bit value. Two days
    // are 2 * 24 * 3600 * 10000000 = 1728000000000 units of 100 ns.
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10000000ull;
    FILETIME old{time.LowPart, time.HighPart};
    // Sets creation, access and write time alike, so the file looks old by whichever of them is
    // compared.
    ASSERT_TRUE(SetFileTime(file.Get(), &old, &old, &old));
}

// Used to fail: the next process's writes collided with the leftovers, so the read flag and
// the completion were lost, downloads failed and the log said "error 0".
TEST_F(ChannelProxyTest, TemporariesLeftByAKilledProcessBlockNoWrite)
{
    m_pProxy->MarkRead(L"1002", 1);
    const std::string stored = ReadOrEmpty(StorePath(L"state.json"));
    WriteStore(L"files\\补丁.pdf", "patch");
    // These are the folders the calls below write into: the store for state.json, files for the
    // upload and the local folder for the download. The reloaded library runs in this same
    // process, so the leftovers must carry this process id to collide.
    for (const std::wstring& folder : {m_strStore, StorePath(L"files"), m_strLocal}) {
        LeaveTemporaries(folder, GetCurrentProcessId(), "half a write");
    }
    ReloadChannel();

    m_pProxy->MarkRead(L"1001", 1);
    m_pProxy->ReportCompletion(L"77", 1);
    CDownLoadFileInfo file;
    file.m_strFileName = L"补丁.pdf";
    file.m_strLocalFolder = m_strLocal.c_str();
    EXPECT_TRUE(m_pProxy->DownloadFile(&file, 33));
    EXPECT_EQ(ReadOrEmpty(Join(m_strLocal, L"补丁.pdf")), "patch");
    WriteBytes(Join(m_strLocal, L"报表.pdf"), "report");
    CUploadFileInfo upload;
    upload.m_strLocalFolder = m_strLocal.c_str();
    upload.m_strFileName = L"报表.pdf";
    // The list gets the address of a local variable, so it must not delete its elements.
    BaseLib::CList<CUploadFileInfo> batch(false);
    batch.Add(&upload);
    EXPECT_TRUE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));

    auto info = Fetch(1001);
    EXPECT_TRUE(info->m_bRead);
    EXPECT_EQ(info->m_nCompletion, 2) << "code 1 is all done";
    EXPECT_NE(ReadOrEmpty(StorePath(L"state.json")).find("\"1002\" : true"), std::string::npos)
        << "what was stored before stays: " << stored;
    EXPECT_EQ(LogLines(), 0) << ReadOrEmpty(m_strLog);
}

TEST_F(ChannelProxyTest, StaleTemporariesAreRemovedButNeverOneInUse)
{
    const std::wstring stale = StorePath(L"~linkagent-4242-1.tmp");
    const std::wstring fresh = StorePath(L"~linkagent-4242-2.tmp");
    const std::wstring busy = StorePath(L"~linkagent-4242-3.tmp");
    const std::wstring other = StorePath(L"~other.tmp");
    for (const std::wstring& path : {stale, fresh, busy, other}) WriteBytes(path, "x");
    // Each survivor is left with a single reason to stay: fresh has only its age, busy only its
    // open handle and other only its name. stale has none of them and must go.
    for (const std::wstring& path : {stale, busy, other}) AgeFile(path, 2);
    // Another live process still writing its temporary file holds it open.
    Handles::unique_file writer(CreateFileW(busy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    ReloadChannel();

    m_pProxy->MarkRead(L"1001", 1);
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(fresh)) << "a recent file may belong to a writer about to rename it";
    EXPECT_TRUE(Exists(busy));
    EXPECT_TRUE(Exists(other)) << "only the store's own temporary names are removed";
    EXPECT_TRUE(Fetch(1001)->m_bRead);
}

// ReadPrefix finds these numbers by their leading 5, so they must stay below 6000000, and no other
// key in state.json may begin with that digit while it is used.
constexpr long kWriterBase = 5000000;

// This test program again, as a child that sees variable set to value.
Handles::unique_handle StartChild(const wchar_t* variable, const std::wstring& value)
{
    // The child inherits the environment as it is at CreateProcessW, including the store folder.
    // The variable is cleared right after, even when the start fails, or a later child would take
    // this role as well.
    SetEnvironmentVariableW(variable, value.c_str());
    std::wstring command = L"\"" + Join(ExeFolder(), L"LinkAgentTests.exe") + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &info);
    SetEnvironmentVariableW(variable, nullptr);
    if (!started) return Handles::unique_handle();
    // Closes the thread handle on return; the process handle goes to the caller, who needs it to
    // wait for or end the child.
    Handles::unique_handle thread(info.hThread);
    return Handles::unique_handle(info.hProcess);
}

// The service's own library as the child sides load it, kept until the process ends.
IChannelProxy* ChildProxy(HMODULE& channel)
{
    // Release gives up ownership of the module, so no destructor unloads the library while the
    // proxy is in use.
    channel = Handles::LoadLibraryBeside(Join(ExeFolder(), L"LinkAgent.dll").c_str()).Release();
    auto get = channel ? reinterpret_cast<GetChannelProxyFn>(reinterpret_cast<void*>(
                             GetProcAddress(channel, "GetChannelProxy")))
                       : nullptr;
    if (get == nullptr) ExitProcess(3);
    return get();
}

// The child side of WriterKilledMidWriteLosesNothing: marks activities read, one write each,
// from QUILL_STORE_WRITER on, until it is killed. Runs before the tests start.
const bool s_bWriterChild = [] {
    wchar_t start[32] = L"";
    // Without the variable this is a normal test run, and the initializer returns at once.
    if (GetEnvironmentVariableW(L"QUILL_STORE_WRITER", start, 32) == 0) return false;
    HMODULE channel = nullptr;
    IChannelProxy* proxy = ChildProxy(channel);
    // The loop has no exit, so in the child main is never reached and no test runs there.
    for (long n = wcstol(start, nullptr, 10);; ++n) {
        proxy->MarkRead(std::to_wstring(kWriterBase + n).c_str(), 1);
    }
}();

// How many activities from kWriterBase + 1 on state.json marks read; -1 when there is a gap
// (a write that had ended was lost).

int ReadPrefix(const std::string& state)
{
    std::set<long> marked;
    // Looks at every quoted key that starts with 5 and reads the number behind the quote. An empty
    // or absent file has no match and counts as 0.
    for (size_t at = state.find("\"5"); at != std::string::npos; at = state.find("\"5", at + 1)) {
        char* end = nullptr;
        const long n = strtol(state.c_str() + at + 1, &end, 10);
        // The rest of the text must go on with exactly this spacing, so a key cut off before its
        // value does not count as marked.
        if (n > kWriterBase && std::string(end).rfind("\" : true", 0) == 0) marked.insert(n);
    }
    if (marked.empty()) return 0;
    // Numbers start at 1 without gaps, so the largest one must equal the count: 5000001 to 5000003
    // give 3, while 5000001, 5000002 and 5000004 give 4 against three entries, hence -1.
    const long count = *marked.rbegin() - kWriterBase;
    return static_cast<long>(marked.size()) == count ? static_cast<int>(count) : -1;
}

TEST_F(ChannelProxyTest, WriterKilledMidWriteLosesNothing)
{
    int stored = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Goes on right after the last number found on disk. If 7 were stored, the child begins at
        // 8, and the run of numbers stays free of gaps across all rounds.
        Handles::unique_handle process = StartChild(L"QUILL_STORE_WRITER", std::to_wstring(stored + 1));
        ASSERT_TRUE(process);
        // Killed once it has written a few times, at a different moment of a write each round.
        EXPECT_TRUE(TestUtil::WaitUntil(
            [&] { return ReadPrefix(ReadOrEmpty(StorePath(L"state.json"))) > stored + 3; }, 10000));
        Sleep(static_cast<DWORD>(round * 3));
        TerminateProcess(process.Get(), 9);
        // TerminateProcess only starts the end of the child. Reading before it is gone could still
        // race with its last write.
        ASSERT_EQ(WaitForSingleObject(process.Get(), 10000), WAIT_OBJECT_0);

        // A lost write in the middle gives -1, which fails the comparison because stored is never
        // negative while the test goes on.
        const int now = ReadPrefix(ReadOrEmpty(StorePath(L"state.json")));
        EXPECT_GE(now, stored) << "every write that had ended is still there";
        stored = now;
        // The fetch succeeds only if state.json can still be parsed, so this also shows that the
        // kill left no torn file.
        auto info1001 = Fetch(1001);
        EXPECT_FALSE(info1001->m_bRead);
    }
    ReloadChannel();
    m_pProxy->MarkRead(L"1001", 1);
    EXPECT_TRUE(Fetch(1001)->m_bRead) << "the next run writes";
    EXPECT_EQ(ReadPrefix(ReadOrEmpty(StorePath(L"state.json"))), stored);
}

constexpr long kReporterBase = 6000000;
// Must be a multiple of ten: the last batch opens at i = 140 and closes at i = 149. Any other
// count would exit with a batch still open.
constexpr int kReportsPerChild = 150;

// The parent's process id keeps the objects of test runs that overlap apart, for example
// quill-store-reporters-go-4242.
std::wstring ReporterName(const wchar_t* what, DWORD parent)
{
    return std::wstring(L"quill-store-reporters-") + what + L"-" + std::to_wstring(parent);
}

// The child side of TwoProcessesReportingToOneStoreKeepEveryReport, from QUILL_STORE_REPORTER
// "<first>,<batched>,<parent pid>": once both children are ready, marks kReportsPerChild
// activities from kReporterBase + first read, each report on its own or in batches of ten.
const bool s_bReporterChild = [] {
    wchar_t arguments[64] = L"";
    if (GetEnvironmentVariableW(L"QUILL_STORE_REPORTER", arguments, 64) == 0) return false;
    long first = 0, batched = 0;
    unsigned long parent = 0;
    // "151,1,4242" means reports from 151 on, in batches, for parent 4242. The exit codes tell the
    // failures apart: 3 no library or proxy, 4 bad arguments, 5 no ready or go object, 6 a batch
    // that did not close.
    if (swscanf(arguments, L"%ld,%ld,%lu", &first, &batched, &parent) != 3) ExitProcess(4);
    HMODULE channel = nullptr;
    IChannelProxy* proxy = ChildProxy(channel);
    auto open = reinterpret_cast<OpenReportBatchFn>(reinterpret_cast<void*>(GetProcAddress(channel, kOpenReportBatchExport)));
    auto close = reinterpret_cast<CloseReportBatchFn>(reinterpret_cast<void*>(GetProcAddress(channel, kCloseReportBatchExport)));
    // Without both exports the child falls back to single reports, so the count the parent expects
    // stays the same.
    if (open == nullptr || close == nullptr) batched = 0;
    Handles::unique_handle ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, ReporterName(L"ready", parent).c_str()));
    Handles::unique_handle go(OpenEventW(SYNCHRONIZE, FALSE, ReporterName(L"go", parent).c_str()));
    if (!ready || !go) ExitProcess(5);
    // Tells the parent this child has its library loaded, then waits for the common start, so that
    // the two children write at the same time and not one after the other.
    ReleaseSemaphore(ready.Get(), 1, nullptr);
    WaitForSingleObject(go.Get(), 30000);
    for (int i = 0; i < kReportsPerChild; ++i) {
        if (batched && i % 10 == 0) open();
        proxy->MarkRead(std::to_wstring(kReporterBase + first + i).c_str(), 1);
        // A close that returns false means the ten reports are not on disk; the exit code carries
        // that to the parent.
        if (batched && i % 10 == 9 && !close()) ExitProcess(6);
    }
    // Ends the child here, before main could run the tests a second time.
    ExitProcess(0);
}();

// The activities from kReporterBase on that state.json marks read.
std::set<long> ReportersMarked(const std::string& state)
{
    Json::Value root;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::set<long> marked;
    // Text that does not parse gives an empty set, so the caller's count check fails instead of
    // reading from a broken tree.
    if (!reader->parse(state.data(), state.data() + state.size(), &root, &errors)) return marked;
    const Json::Value& read = root["read"];
    for (const std::string& key : read.getMemberNames()) {
        const long n = strtol(key.c_str(), nullptr, 10);
        if (n > kReporterBase && read[key].asBool()) marked.insert(n);
    }
    return marked;
}

// Used to lose reports: each process read state.json, changed it and wrote it back guarded only
// against its own threads, so one process's write replaced what the other had written since.
TEST_F(ChannelProxyTest, TwoProcessesReportingToOneStoreKeepEveryReport)
{
    const DWORD self = GetCurrentProcessId();
    // Both objects must exist before the children start, since those only open them. The semaphore
    // counts up to two ready children; the event is manual-reset, so one SetEvent lets both go.
    Handles::unique_handle ready(CreateSemaphoreW(nullptr, 0, 2, ReporterName(L"ready", self).c_str()));
    Handles::unique_handle go(CreateEventW(nullptr, TRUE, FALSE, ReporterName(L"go", self).c_str()));
    ASSERT_TRUE(ready && go);
    // One child reports each change on its own, the other in batches: both must merge.
    Handles::unique_handle children[] = {
        StartChild(L"QUILL_STORE_REPORTER", L"1,0," + std::to_wstring(self)),
        StartChild(L"QUILL_STORE_REPORTER", std::to_wstring(kReportsPerChild + 1) + L",1," + std::to_wstring(self)),
    };
    for (const Handles::unique_handle& child : children) ASSERT_TRUE(child);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(WaitForSingleObject(ready.Get(), 30000), WAIT_OBJECT_0);
    SetEvent(go.Get());
    for (const Handles::unique_handle& child : children) {
        ASSERT_EQ(WaitForSingleObject(child.Get(), 60000), WAIT_OBJECT_0);
        // Starts as a failure, so the check below cannot pass on a code that was never filled in.
        DWORD code = 1;
        EXPECT_TRUE(GetExitCodeProcess(child.Get(), &code));
        EXPECT_EQ(code, 0u);
    }
    const std::set<long> marked = ReportersMarked(ReadOrEmpty(StorePath(L"state.json")));
    // The ranges do not overlap: one child marks 1 to 150 and the other 151 to 300 above
    // kReporterBase. A set of 300 therefore means that no report was overwritten.
    EXPECT_EQ(marked.size(), static_cast<size_t>(2 * kReportsPerChild));
    EXPECT_EQ(LogLines(), 0) << ReadOrEmpty(m_strLog);
}

class ReportBatchTest : public ChannelProxyTest {
protected:
    void SetUp() override
    {
        ChannelProxyTest::SetUp();
        m_open = reinterpret_cast<OpenReportBatchFn>(
            reinterpret_cast<void*>(GetProcAddress(m_channel.Get(), kOpenReportBatchExport)));
        m_close = reinterpret_cast<CloseReportBatchFn>(
            reinterpret_cast<void*>(GetProcAddress(m_channel.Get(), kCloseReportBatchExport)));
        // A fatal failure in SetUp skips the test body, so the tests never call through a null
        // pointer.
        ASSERT_NE(m_open, nullptr);
        ASSERT_NE(m_close, nullptr);
    }
    std::string State() const { return ReadOrEmpty(StorePath(L"state.json")); }

    // Point into the library that SetUp loaded. They are not looked up again after ReloadChannel,
    // so a test may use them only before it reloads.
    OpenReportBatchFn m_open = nullptr;
    CloseReportBatchFn m_close = nullptr;
};

TEST_F(ReportBatchTest, ReportsOfABatchAreWrittenTogetherWhenTheOutermostCloses)
{
    m_pProxy->MarkRead(L"1002", 1);
    const std::string before = State();
    // Fetched before the batch opens, because a read inside a batch writes the reports held so far
    // and would spoil the comparison with before.
    auto info = Fetch(1001);
    m_open();
    m_open();
    m_pProxy->UpdateFileState(2, 1, L"已上传 早", 1);
    m_pProxy->SaveUploadFile((m_strLocal + L"\\报表.pdf").c_str(), info->m_lstUpload[0]);
    m_pProxy->UpdateFileState(3, 1, L"", 2);
    m_pProxy->ReportCompletion(L"77", 2);
    // Reports upload 2 a second time. It must replace the earlier text but keep the file name that
    // SaveUploadFile gave the same upload in between.
    m_pProxy->UpdateFileState(2, 1, L"已上传 晚", 1);
    EXPECT_EQ(State(), before) << "nothing is written while the batch is open";
    EXPECT_TRUE(m_close());
    EXPECT_EQ(State(), before) << "an inner close writes nothing";
    EXPECT_TRUE(m_close());
    EXPECT_FALSE(m_close()) << "a close without an open";

    ReloadChannel();
    auto after = Fetch(1001);
    EXPECT_EQ(after->m_nCompletion, 1);
    EXPECT_EQ(after->m_lstUpload[0]->m_nState, 1);
    EXPECT_STREQ(after->m_lstUpload[0]->m_strUploadInfo, L"已上传 晚") << "the last report of a member wins";
    EXPECT_STREQ(after->m_lstUpload[0]->m_strFileName, L"报表.pdf");
    EXPECT_EQ(after->m_lstForm[0]->m_nState, 1);
    EXPECT_NE(State().find("\"1002\" : true"), std::string::npos) << "what was there stays";
}

TEST_F(ReportBatchTest, AReadInsideABatchWritesWhatItHoldsAndAFailedWriteIsNotAcknowledged)
{
    m_open();
    m_pProxy->MarkRead(L"1001", 1);
    EXPECT_TRUE(Fetch(1001)->m_bRead) << "the record shows the batch's reports";
    EXPECT_NE(State().find("\"1001\" : true"), std::string::npos) << "and so does the store, for every reader";
    // The read has already written everything, so this close has nothing left to do and still
    // succeeds.
    EXPECT_TRUE(m_close());

    // A batch that changes nothing writes nothing.
    const std::wstring path = StorePath(L"state.json");
    // With the file two days old, a rewrite would show as a clearly newer time, however coarse the
    // clock is.
    AgeFile(path, 2);
    const FILETIME aged = LastWrite(path);
    m_open();
    m_pProxy->MarkRead(L"1001", 1);
    EXPECT_TRUE(m_close());
    const FILETIME after = LastWrite(path);
    EXPECT_EQ(CompareFileTime(&aged, &after), 0);

    const std::string stored = State();
    WriteSettings("{\"failAfterBytes\": 10}");
    m_open();
    m_pProxy->MarkRead(L"1002", 1);
    // The outermost close is where the write happens, so its result is the only sign the caller
    // gets that the batch failed.
    EXPECT_FALSE(m_close()) << "the reports are not on disk";
    EXPECT_EQ(State(), stored);
}

TEST_F(ChannelProxyTest, AccountInfoIsReadButNeverLogged)
{
    // Both values share the text "s3cret", so one search of the log at the end covers the account
    // and the tenant.
    WriteStore(L"account.json", u8R"({"account": "acc-s3cret", "tenant": "ten-s3cret",
        "userName": "张会计", "taxNumber": "9131", "serverAddress": "https://x.invalid"})");
    BaseLib::CTString account, tenant, user, tax, server;
    ASSERT_TRUE(m_pProxy->GetAccountInfo(&account, &tenant, &user, &tax, &server));
    EXPECT_STREQ(account, L"acc-s3cret");
    EXPECT_STREQ(tenant, L"ten-s3cret");
    EXPECT_STREQ(user, L"张会计");
    // Values the caller does not want may be null.
    EXPECT_TRUE(m_pProxy->GetAccountInfo(&account, nullptr, nullptr, nullptr, nullptr));

    // Cut off after the account, so parsing fails with the value already in the text. The error
    // that gets logged must not quote it.
    WriteStore(L"account.json", "{\"account\": \"acc-s3cret\", \"tenant\": ");
    EXPECT_FALSE(m_pProxy->GetAccountInfo(&account, &tenant, &user, &tax, &server));
    EXPECT_EQ(ReadOrEmpty(m_strLog).find("s3cret"), std::string::npos);
}

// Used to append onto a torn last line, so that the next event could not be read.
TEST_F(ChannelProxyTest, AnEventAfterATornLastLineGetsALineOfItsOwn)
{
    const std::string torn = "{\"time\": \"2026-12-";
    // The last line has no newline, as after a write that was cut short.
    WriteStore(L"events.log", "{\"event\": 1}\n" + torn);
    m_pProxy->ReportEvent(5, L"某公司", nullptr, 2, 33);
    m_pProxy->ReportEvent(5, L"某公司", L"补丁.pdf", 1, 33);
    const std::string log = ReadOrEmpty(StorePath(L"events.log"));
    std::vector<std::string> lines;
    // Counts only lines that end in a newline. An unfinished last line would be dropped here,
    // which is why the last character is checked separately.
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(log.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 4u) << log;
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(lines[1], torn);
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (int i : {2, 3}) {
        Json::Value event;
        std::string errors;
        ASSERT_TRUE(reader->parse(lines[i].data(), lines[i].data() + lines[i].size(), &event, &errors)) << lines[i];
        EXPECT_EQ(event["event"].asInt(), i == 2 ? 2 : 1);
    }
}

TEST_F(ChannelProxyTest, UiThreadAndWorkerUseTheProxyAtOnce)
{
    WriteStore(L"files\\补丁.pdf", std::string(300000, 'p'));
    const int kCount = 30;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            CDownLoadFileInfo file;
            file.m_strFileName = (L"补丁" + std::to_wstring(i) + L".pdf").c_str();
            // The server reference picks the file in the store and the file name the local target,
            // so one stored file serves all 30 downloads.
            file.m_strServerRef = L"补丁.pdf";
            file.m_strLocalFolder = m_strLocal.c_str();
            EXPECT_TRUE(m_pProxy->DownloadFile(&file, 33));
        }
    });
    // Runs on this thread while the worker downloads. Both sides change state.json, so a report
    // lost between the threads would show in the counts below.
    for (int i = 1; i <= kCount; ++i) m_pProxy->UpdateFileState(i, 1, L"", 2);
    worker.join();

    ReloadChannel();
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(5, L"某公司", 33, nullptr, &history, &downloads));
    EXPECT_EQ(downloads.GetSize(), kCount);
    const std::string state = ReadOrEmpty(StorePath(L"state.json"));
    for (int i = 1; i <= kCount; ++i) {
        // The closing quote belongs to the key: without it "2:1" would also be found in "2:10".
        EXPECT_NE(state.find("\"2:" + std::to_string(i) + "\""), std::string::npos) << i;
    }
}

} // namespace

namespace {

// The shipped sample store is hand-written: every activity must load as the demo expects.
TEST_F(StoreFixture, SampleStoreLoadsEveryActivity)
{
    const std::wstring sample = Join(ExeFolder(), L"LinkAgentStore");
    // Points the proxy at the sample folder itself, not a copy, so this test must keep to calls
    // that read.
    SetEnvironmentVariableW(L"LINKAGENT_STORE", sample.c_str());
    const struct {
        int number, downloads, uploads, forms, requirements, feedback;
        bool valid;
    } cases[] = {
        {1001, 4, 2, 1, 3, 2, true}, {1002, 1, 0, 0, 0, 0, true}, {1003, 0, 0, 1, 1, 0, false},
        {1004, 1, 1, 1, 2, 0, true}, {1005, 0, 0, 0, 0, 0, true}, {1006, 0, 0, 0, 1, 0, true},
        {1020, 0, 6, 0, 6, 0, true}, {1021, 0, 3, 0, 4, 0, true}, {1022, 0, 2, 0, 3, 0, false},
        {1023, 0, 2, 0, 3, 0, true}, {1024, 0, 3, 0, 2, 0, true},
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
        // An uploaded file is on disk where its record says, or in files/ to be fetched back.
        for (int i = 0; i < info.m_lstUpload.GetSize(); ++i) {
            const CUploadFileInfo& upload = *info.m_lstUpload[i];
            // Only state 1 promises a file on disk; other uploads have nothing to look for yet.
            if (upload.m_nState != 1) continue;
            EXPECT_TRUE(Exists(Join(std::wstring(upload.m_strLocalFolder), upload.m_strFileName.GetData())) ||
                        Exists(Join(Join(sample, L"files"), upload.m_strServerRef.GetData())))
                << Utf8(upload.m_strFileName);
        }
        for (int i = 0; i < info.m_lstForm.GetSize(); ++i) {
            const std::wstring folder(info.m_lstForm[i]->m_strFormFolder);
            // A form folder needs both files, the form and its definition, so one of them alone
            // fails the check.
            EXPECT_TRUE(Exists(Join(folder, L"form.cll")) && Exists(Join(folder, L"form-definition.xml")))
                << Utf8(folder.c_str());
        }
    }
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(504, L"示例科技有限公司", 3104, nullptr, &history, &downloads));
    ASSERT_EQ(history.GetSize(), 2);
    for (int i = 0; i < history.GetSize(); ++i) {
        // History entries are checked by server reference alone, since files/ is where they would
        // be fetched from.
        EXPECT_TRUE(Exists(Join(Join(sample, L"files"), history[i]->m_strServerRef.GetData())));
    }
    EXPECT_EQ(downloads.GetSize(), 1);
}

} // namespace
