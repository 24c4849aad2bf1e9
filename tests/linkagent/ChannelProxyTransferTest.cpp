/*
 * Runs downloads, uploads, form reports and history queries through m_pProxy and judges them by
 * what is on disk: the store's files folder, the user's local folder, history.json and the log.
 * The fixture seeds one stored file, each test adds its own files, settings or activity JSON,
 * calls the proxy and reads the results back. Refusal and failure cases also check that no file,
 * history or changed record is left behind. Where a test calls ReloadChannel between a transfer
 * and a query, the answer has to come from what the transfer saved.
 */
#include "TestUtil.h"
#include "StoreFixture.h"
#include <functional>

using namespace StoreTest;

namespace {

// The store holds exactly one file, 补丁.pdf, when a test begins. That is why a files folder listing
// of just that name means that a refused or failed upload stored nothing.
class ChannelProxyTransferTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // 3,145,728 times 'x' plus three letters. The distinct tail makes a copy that drops or
        // repeats its last piece differ in content and not only in length.
        m_strPatch = std::string(3 << 20, 'x') + "end";   // more than one copy chunk
        WriteStore(L"files\\补丁.pdf", m_strPatch);
    }
    // Gives a record that would download as it stands, so a test can break one field afterwards
    // and know that this field caused the failure. The folder may come with or without a trailing
    // separator; the tests use both.
    void Prepare(CDownLoadFileInfo& file, const std::wstring& folder)
    {
        file.m_nId = 7;
        file.m_strFileName = L"补丁.pdf";
        file.m_strServerRef = L"补丁.pdf";
        file.m_strLocalFolder = folder.c_str();
    }
    std::wstring LocalFile(const std::wstring& name) const { return Join(m_strLocal, name); }

    std::string m_strPatch;
};

// 下载 is not made beforehand, so the download itself has to create it. Only one missing level is
// covered here; the next test expects a folder whose parent is missing too to be refused.
TEST_F(ChannelProxyTransferTest, DownloadCreatesTheMissingFolderAndRecordsHistory)
{
    const std::wstring folder = LocalFile(L"下载") + L"\\";
    CDownLoadFileInfo file;
    Prepare(file, folder);
    // 33 is the context the transfer is filed under. A later query has to pass the same number,
    // and history.json uses it as the key inside "contexts".
    ASSERT_TRUE(m_pProxy->DownloadFile(&file, 33));
    EXPECT_EQ(ReadOrEmpty(folder + L"补丁.pdf"), m_strPatch);
    EXPECT_EQ(file.m_nState, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // on a match, npos otherwise. The rest of the text is checked below, where the reloaded record
    // must carry the same string.
    EXPECT_EQ(std::wstring(file.m_strDownloadInfo).rfind(L"已下载 20", 0), 0u);
    // The whole listing is compared, so a temporary file left beside the download would fail here
    // too.
    EXPECT_EQ(FileNames(folder), std::vector<std::wstring>{L"补丁.pdf"});

    ReloadChannel();
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    // Starts at a value no count can have, so the 0 expected below proves that QueryHistory wrote
    // it.
    int unread = -1;
    ASSERT_TRUE(m_pProxy->QueryHistory(5, L"某公司", 33, &unread, &history, &downloads));
    EXPECT_EQ(unread, 0);
    // A download must not turn up among the uploads; the two kinds come back in separate lists.
    EXPECT_EQ(history.GetSize(), 0);
    ASSERT_EQ(downloads.GetSize(), 1);
    EXPECT_STREQ(downloads[0]->m_strFileName, L"补丁.pdf");
    EXPECT_STREQ(downloads[0]->m_strDownloadInfo, file.m_strDownloadInfo);
    EXPECT_EQ(downloads[0]->m_nState, 1);
}

TEST_F(ChannelProxyTransferTest, FailedDownloadLeavesNoFileAndChangesNothing)
{
    // Serves twice: as the folder that is really a file in one case, and as the only name the
    // local folder may hold after each case.
    WriteBytes(LocalFile(L"占位.txt"), "a file, not a folder");
    // Each arrange runs on a record that is good until then. 无\更深 lacks two levels, unlike the
    // single one created in the test above. The limit of 1,500,000 bytes lies about half-way
    // through the 3,145,731 of the source, so that copy fails after data has been written and has
    // something to clean up.
    const struct {
        const char* what;
        std::function<void(CDownLoadFileInfo&)> arrange;
    } cases[] = {
        {"missing source", [](CDownLoadFileInfo& f) { f.m_strServerRef = L"无此文件.pdf"; }},
        {"folder and parent missing",
         [this](CDownLoadFileInfo& f) { f.m_strLocalFolder = (LocalFile(L"无") + L"\\更深").c_str(); }},
        {"folder is a file",
         [this](CDownLoadFileInfo& f) { f.m_strLocalFolder = LocalFile(L"占位.txt").c_str(); }},
        {"disk full half-way", [this](CDownLoadFileInfo&) { WriteSettings("{\"failAfterBytes\": 1500000}"); }},
        {"empty folder", [](CDownLoadFileInfo& f) { f.m_strLocalFolder = L""; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDownLoadFileInfo file;
        Prepare(file, m_strLocal);
        c.arrange(file);
        EXPECT_FALSE(m_pProxy->DownloadFile(&file, 33));
        EXPECT_EQ(file.m_nState, 0);
        EXPECT_TRUE(file.m_strDownloadInfo.IsEmpty());
        EXPECT_EQ(FileNames(m_strLocal), std::vector<std::wstring>{L"占位.txt"});
        EXPECT_FALSE(Exists(StorePath(L"history.json")));
        // Lifts the byte limit again. Without this the empty folder case, which follows the disk
        // full one, could fail because of the limit and prove nothing about the folder.
        WriteSettings("{}");
    }
}

// Each name is tried in three roles: as the local name of a download, as the stored name of a
// download and as the name of an upload. The other fields stay good, so only the name can be the
// reason for a refusal.
TEST_F(ChannelProxyTransferTest, NamesWithPathPartsOrDevicesAreRefused)
{
    // Lies beside the files folder, so "..\secret.txt" seen from there names a file that exists.
    // Its refusal as a stored name cannot be put down to a missing source.
    WriteStore(L"secret.txt", "outside files");
    // Besides parent steps, subfolders and absolute paths, these are names Windows reads
    // differently from how they look: a colon opens an alternate stream, CON, NUL and COM1 are
    // devices even with an extension, and a trailing dot is dropped, so "evil.txt." would land as
    // "evil.txt".
    const wchar_t* const hostile[] = {
        L"..\\evil.txt", L"sub/evil.txt", L"C:\\evil.txt", L"evil.txt:stream", L"..",
        L"CON", L"nul.txt", L"COM1.log", L"evil.txt.", L"..\\secret.txt",
    };
    for (const wchar_t* name : hostile) {
        SCOPED_TRACE(Utf8(name));
        CDownLoadFileInfo asLocal;
        Prepare(asLocal, m_strLocal);
        asLocal.m_strFileName = name;
        EXPECT_FALSE(m_pProxy->DownloadFile(&asLocal, 33));
        CDownLoadFileInfo asStored;
        Prepare(asStored, m_strLocal);
        asStored.m_strServerRef = name;
        EXPECT_FALSE(m_pProxy->DownloadFile(&asStored, 33));

        CUploadFileInfo upload;
        upload.m_strLocalFolder = m_strLocal.c_str();
        upload.m_strFileName = name;
        BaseLib::CList<CUploadFileInfo> batch(false);
        batch.Add(&upload);
        EXPECT_FALSE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));
    }
    // One look after the loop covers all 30 calls, ten names in three roles. The parent folder is
    // listed as well, since that is where a name starting with "..\" would have put its file.
    EXPECT_TRUE(FileNames(m_strLocal).empty());
    EXPECT_EQ(FileNames(m_strRoot), std::vector<std::wstring>{L"test.log"});
    EXPECT_EQ(FileNames(StorePath(L"files")), std::vector<std::wstring>{L"补丁.pdf"});
}

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa". An empty part would count every position, size + 1 in total.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A folder as a JSON string: backslashes doubled.
std::string JsonFolder(const std::wstring& folder)
{
    std::string text;
    for (char c : Utf8(folder.c_str())) {
        if (c == '\\') text += '\\';
        text += c;
    }
    return "\"" + text + "\"";
}

// Used to write wherever the activity pointed: a download into the store's grandparent or
// the system folder succeeded there and silently replaced an existing file outside the store.
TEST_F(ChannelProxyTransferTest, PublishedFoldersOutsideTheStoreReadAsMissing)
{
    // Some targets lie in the shared temp and Windows folders, so the process id keeps runs side
    // by side from seeing each other's file.
    const std::wstring name = L"越界-" + std::to_wstring(GetCurrentProcessId()) + L".pdf";
    WriteBytes(LocalFile(name), "the user's own file");
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // The store's full path is a prefix of this one. A check that compares plain text without
    // asking for a separator after the store's name would take it as inside.
    const std::wstring sibling = m_strStore + L"-copy";
    MakeFolder(sibling);
    // Several of these begin inside the store or with %STORE% and leave it only through "..", so
    // the folder has to be resolved before it is judged.
    const struct {
        const char* what;
        std::wstring folder;   // as the activity gives it
        // Empty when the place depends on the current directory or drive; such a case is judged by
        // the refusals alone.
        std::wstring target;   // where the file would land
    } outside[] = {
        {"up out of the store", L"%STORE%\\..\\..\\", Join(std::wstring(temp), name)},
        {"the system folder", L"C:\\Windows\\", L"C:\\Windows\\" + name},
        {"another absolute folder", m_strLocal + L"\\", LocalFile(name)},
        {"through the store and out", L"%STORE%\\files\\..\\..\\用户文件", LocalFile(name)},
        {"forward slashes", L"%STORE%/../用户文件/", LocalFile(name)},
        {"relative", L"用户文件\\", L""},
        {"a sibling whose name starts with the store's", sibling + L"\\", Join(sibling, name)},
        {"drive relative", L"\\Windows\\", L""},
    };
    for (const auto& c : outside) {
        SCOPED_TRACE(c.what);
        const std::string folder = JsonFolder(c.folder);
        // The same folder is published as a download, an upload and a form, since each kind
        // carries its own folder field. The serverRef names the seeded file, so the download has a
        // good source and can fail only because of its folder.
        WriteStore(L"activities\\1001.json",
                   "{\"downloads\": [{\"id\": 1, \"fileName\": \"" + Utf8(name.c_str()) +
                       "\", \"serverRef\": \"补丁.pdf\", \"localFolder\": " + folder + "}],"
                       " \"uploads\": [{\"id\": 2, \"fileName\": \"win.ini\", \"localFolder\": " + folder + "}],"
                       " \"forms\": [{\"id\": 3, \"formFolder\": " + folder + "}]}");
        // The log keeps growing from case to case, so the count before this one is the base for
        // the comparison below.
        const int refusals = CountOf(ReadOrEmpty(m_strLog), "treated as missing");
        // Three entries read in two fetches meet the same folder six times, yet the log may gain
        // one line only. Fetching twice shows that the refusal is remembered beyond a single call.
        for (int fetch = 0; fetch < 2; ++fetch) {
            CActivityInfo info;
            ASSERT_TRUE(m_pProxy->GetActivityInfo(1001, &info));
            ASSERT_EQ(info.m_lstDownload.GetSize(), 1);
            // The entry stays in its list with a blank folder instead of being dropped, and the
            // blank folder is what makes the transfers below fail.
            EXPECT_TRUE(info.m_lstDownload[0]->m_strLocalFolder.IsEmpty());
            EXPECT_TRUE(info.m_lstUpload[0]->m_strLocalFolder.IsEmpty());
            EXPECT_TRUE(info.m_lstForm[0]->m_strFormFolder.IsEmpty());
            EXPECT_FALSE(m_pProxy->DownloadFile(info.m_lstDownload[0], 33));
            BaseLib::CList<CUploadFileInfo> batch(false);
            batch.Add(info.m_lstUpload[0]);
            EXPECT_FALSE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));
        }
        EXPECT_EQ(CountOf(ReadOrEmpty(m_strLog), "treated as missing"), refusals + 1)
            << "each refused folder is logged once";
        // In three cases the target is the user's existing file, which must keep its text; in the
        // others with a known target nothing may have appeared there.
        if (c.target == LocalFile(name)) {
            EXPECT_EQ(ReadOrEmpty(c.target), "the user's own file");
        } else if (!c.target.empty()) {
            EXPECT_FALSE(Exists(c.target));
        }
    }
    EXPECT_EQ(FileNames(StorePath(L"files")), std::vector<std::wstring>{L"补丁.pdf"});

    // The user's own choice ("saveas") arrives in the record and is the user's to make.
    CActivityInfo info;
    // The activity on disk is still that of the last refused case, so the folder set by hand is
    // the only difference from the failures above. This time the user's existing file is replaced.
    ASSERT_TRUE(m_pProxy->GetActivityInfo(1001, &info));
    info.m_lstDownload[0]->m_strLocalFolder = m_strLocal.c_str();
    EXPECT_TRUE(m_pProxy->DownloadFile(info.m_lstDownload[0], 33));
    EXPECT_EQ(ReadOrEmpty(LocalFile(name)), m_strPatch);
}

TEST_F(ChannelProxyTransferTest, FoldersInsideTheStoreOrTheDownloadRootAreUsed)
{
    // Neither entry has a serverRef, and both downloads still find the stored file by its
    // fileName. Four backslashes in this literal are two in the JSON and one in the folder.
    WriteStore(L"activities\\1001.json",
               "{\"downloads\": [{\"id\": 1, \"fileName\": \"补丁.pdf\", \"localFolder\": \"%STORE%\\\\local\\\\\"},"
               "                {\"id\": 2, \"fileName\": \"补丁.pdf\", \"localFolder\": " + JsonFolder(m_strLocal + L"\\下载\\") + "}]}");
    CActivityInfo info;
    ASSERT_TRUE(m_pProxy->GetActivityInfo(1001, &info));
    EXPECT_EQ(std::wstring(info.m_lstDownload[0]->m_strLocalFolder), m_strStore + L"\\local\\");
    EXPECT_TRUE(m_pProxy->DownloadFile(info.m_lstDownload[0], 33));
    EXPECT_EQ(ReadOrEmpty(StorePath(L"local\\补丁.pdf")), m_strPatch);
    EXPECT_TRUE(info.m_lstDownload[1]->m_strLocalFolder.IsEmpty()) << "no download root named yet";

    // No ReloadChannel follows, so the next fetch has to pick the new setting up by itself. Using
    // info again also shows that a fetch replaces the lists: had it appended, index 1 would still
    // be the old record with its blank folder.
    WriteSettings("{\"downloadRoot\": " + JsonFolder(m_strLocal) + "}");
    ASSERT_TRUE(m_pProxy->GetActivityInfo(1001, &info));
    EXPECT_EQ(std::wstring(info.m_lstDownload[1]->m_strLocalFolder), m_strLocal + L"\\下载\\");
    EXPECT_TRUE(m_pProxy->DownloadFile(info.m_lstDownload[1], 33));
    EXPECT_EQ(ReadOrEmpty(LocalFile(L"下载\\补丁.pdf")), m_strPatch);

    // History is published by the service as well: a stored file's folder outside is missing.
    WriteStore(L"history.json", "{\"contexts\": {\"33\": {\"files\": [{\"kind\": \"upload\", \"fileId\": 9,"
                                " \"serverRef\": \"补丁.pdf\", \"fileName\": \"win.ini\", \"folder\": \"C:\\\\Windows\"}]}}}");
    CUploadFileInfo upload;
    // The id alone ties this record to the history entry above; AddUploadFile looks the rest up.
    upload.m_nFileId = 9;
    m_pProxy->AddUploadFile(&upload);
    EXPECT_TRUE(upload.m_strLocalFolder.IsEmpty());
    EXPECT_FALSE(m_pProxy->DownloadUploadFile(&upload, 33));
}

// Runs of zeros are left as holes; the hole at the end must still give the file its length.
TEST_F(ChannelProxyTransferTest, DownloadEndingInZerosKeepsItsFullLength)
{
    // The length is 4 + 2,097,152 + 5 = 2,097,161 bytes. The extra five keep the end off a whole
    // megabyte, and a copy that skipped the zeros without setting the length would stop far too
    // early.
    const std::string source = "head" + std::string((2 << 20) + 5, '\0');
    WriteStore(L"files\\零.bin", source);
    CDownLoadFileInfo file;
    Prepare(file, m_strLocal);
    file.m_strFileName = file.m_strServerRef = L"零.bin";
    ASSERT_TRUE(m_pProxy->DownloadFile(&file, 33));
    // Holes read back as zeros, so one comparison catches both a short file and wrong content.
    EXPECT_EQ(ReadOrEmpty(LocalFile(L"零.bin")), source);
}

// Used to keep the absolute folders: a store copied elsewhere read its own history as lying
// outside it, so uploaded files could not be fetched back.
TEST_F(ChannelProxyTransferTest, HistoryFoldersInsideTheStoreMoveWithTheStore)
{
    const std::wstring up = StorePath(L"local\\up");
    MakeFolder(StorePath(L"local"));
    MakeFolder(up);
    WriteBytes(Join(up, L"报表.pdf"), "report bytes");
    WriteBytes(LocalFile(L"外.pdf"), "outside");
    CUploadFileInfo inside, outside;
    inside.m_strLocalFolder = up.c_str();
    inside.m_strFileName = L"报表.pdf";
    outside.m_strLocalFolder = m_strLocal.c_str();
    outside.m_strFileName = L"外.pdf";
    BaseLib::CList<CUploadFileInfo> batch(false);
    batch.Add(&inside);
    batch.Add(&outside);
    ASSERT_TRUE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));
    CDownLoadFileInfo download;
    Prepare(download, StorePath(L"local") + L"\\");
    ASSERT_TRUE(m_pProxy->DownloadFile(&download, 33));
    const std::string history = ReadOrEmpty(StorePath(L"history.json"));
    // Searches the raw JSON, where each backslash of the folder is doubled. The folder has to be
    // saved with the %STORE% placeholder, which is what lets it follow the move below.
    EXPECT_NE(history.find("\"%STORE%\\\\local\\\\up\""), std::string::npos) << history;
    EXPECT_NE(history.find("\"%STORE%\\\\local\\\\\""), std::string::npos) << "the trailing separator stays";
    EXPECT_NE(history.find(JsonFolder(m_strLocal)), std::string::npos) << "a folder outside stays as it was";

    const std::wstring moved = Join(m_strRoot, L"搬走的库");
    ASSERT_TRUE(MoveFileW(m_strStore.c_str(), moved.c_str()));
    // Has to precede ReloadChannel, so that the reloaded channel opens the store at its new place.
    // The checks from here on build their paths from moved.
    SetEnvironmentVariableW(L"LINKAGENT_STORE", moved.c_str());
    ReloadChannel();
    BaseLib::CList<CUploadHistoryInfo> stored;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(5, L"某公司", 33, nullptr, &stored, &downloads));
    ASSERT_EQ(downloads.GetSize(), 1);
    EXPECT_EQ(std::wstring(downloads[0]->m_strLocalFolder), moved + L"\\local\\");
    CUploadFileInfo again;
    again.m_nFileId = inside.m_nFileId;
    m_pProxy->AddUploadFile(&again);
    EXPECT_EQ(std::wstring(again.m_strLocalFolder), Join(moved, L"local\\up"));
    // With the original gone, the bytes read below can only come from the stored copy.
    DeleteFileW(Join(moved, L"local\\up\\报表.pdf").c_str());
    ASSERT_TRUE(m_pProxy->DownloadUploadFile(&again, 33));
    EXPECT_EQ(ReadOrEmpty(Join(moved, L"local\\up\\报表.pdf")), "report bytes");
}

TEST_F(ChannelProxyTransferTest, UploadsAndReportsComeBackAfterARestart)
{
    // The history keeps the folders the files came from; the user's folder is a download root.
    WriteSettings("{\"downloadRoot\": " + JsonFolder(m_strLocal) + "}");
    WriteBytes(LocalFile(L"报表.pdf"), "report bytes");
    // A file without content is a valid upload and must be stored with length zero, not refused or
    // skipped.
    WriteBytes(LocalFile(L"空.txt"), "");
    const std::wstring formFolder = LocalFile(L"表一");
    MakeFolder(formFolder);
    WriteBytes(Join(formFolder, L"数据.xml"), "<data/>");

    CUploadFileInfo report, empty;
    for (CUploadFileInfo* upload : {&report, &empty}) {
        upload->m_strLocalFolder = m_strLocal.c_str();
        upload->m_nRequirementId = 11;
    }
    report.m_strFileName = L"报表.pdf";
    empty.m_strFileName = L"空.txt";
    // The batch holds pointers, and state, id, time text and stored name are written back into
    // these same records, so they must outlive the call.
    BaseLib::CList<CUploadFileInfo> uploads(false);
    uploads.Add(&report);
    uploads.Add(&empty);
    ASSERT_TRUE(m_pProxy->UploadFiles(5, L"某公司", &uploads, 33));
    EXPECT_EQ(report.m_nState, 1);
    EXPECT_EQ(std::wstring(report.m_strUploadInfo).rfind(L"已上传 20", 0), 0u);
    // 0 is the id of a record that was not stored, as the failed batches below show.
    EXPECT_NE(report.m_nFileId, 0);
    EXPECT_NE(report.m_nFileId, empty.m_nFileId);
    EXPECT_EQ(ReadOrEmpty(StorePath(L"files\\") + report.m_strServerRef.GetData()), "report bytes");
    std::string stored;
    // ReadBytes reports success apart from the content, which tells an empty stored file from a
    // missing one.
    EXPECT_TRUE(ReadBytes(StorePath(L"files\\") + empty.m_strServerRef.GetData(), stored));
    EXPECT_TRUE(stored.empty());

    CFormFileInfo form;
    form.m_nRequirementId = 12;
    form.m_strFormFolder = formFolder.c_str();
    form.m_strFileName = L"数据.xml";
    BaseLib::CList<CFormFileInfo> forms(false);
    forms.Add(&form);
    ASSERT_TRUE(m_pProxy->ReportForms(5, L"某公司", &forms, 33));
    // A reported form ends in state 2, while an uploaded file ends in 1.
    EXPECT_EQ(form.m_nState, 2);
    EXPECT_EQ(std::wstring(form.m_strReportInfo).rfind(L"已报送 20", 0), 0u);

    ReloadChannel();
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    ASSERT_TRUE(m_pProxy->QueryHistory(5, L"某公司", 33, nullptr, &history, &downloads));
    // Two uploads and one form share this list in the order they were sent, so the form is at
    // index 2.
    ASSERT_EQ(history.GetSize(), 3);
    EXPECT_EQ(history[0]->m_nFileId, report.m_nFileId);
    EXPECT_STREQ(history[0]->m_strFileName, L"报表.pdf");
    EXPECT_STREQ(history[0]->m_strServerRef, report.m_strServerRef);
    EXPECT_STREQ(history[2]->m_strInfo, form.m_strReportInfo);

    // Records made from history know only the stored file; the service fills in the rest.
    DeleteFileW(LocalFile(L"报表.pdf").c_str());
    CUploadFileInfo again;
    again.m_nFileId = report.m_nFileId;
    again.m_strFileName = L"报表.pdf";
    m_pProxy->AddUploadFile(&again);
    EXPECT_EQ(std::wstring(again.m_strLocalFolder), m_strLocal);
    ASSERT_TRUE(m_pProxy->DownloadUploadFile(&again, 33));
    EXPECT_EQ(ReadOrEmpty(LocalFile(L"报表.pdf")), "report bytes");

    DeleteFileW(Join(formFolder, L"数据.xml").c_str());
    CFormFileInfo reported;
    reported.m_nFileId = form.m_nFileId;
    m_pProxy->AddFormFile(&reported);
    EXPECT_EQ(std::wstring(reported.m_strFormFolder), formFolder);
    // Cleared after AddFormFile so that the name checked below must have been put there by
    // DownloadForm itself.
    reported.m_strFileName.Empty();
    ASSERT_TRUE(m_pProxy->DownloadForm(&reported, 33));
    EXPECT_STREQ(reported.m_strFileName, L"数据.xml");
    EXPECT_EQ(ReadOrEmpty(Join(formFolder, L"数据.xml")), "<data/>");
}

// The first file of the batch exists in both cases. In one its copy has to be undone because the
// second is missing; in the other the limit of 1,000,000 bytes stops it within its 2,097,152.
TEST_F(ChannelProxyTransferTest, FailedBatchStoresNothing)
{
    WriteBytes(LocalFile(L"一.pdf"), std::string(2 << 20, '1'));
    const struct {
        const char* what;
        const wchar_t* second;
        const char* settings;
    } cases[] = {
        {"second file missing", L"无.pdf", "{}"},
        {"disk full in the first file", L"一.pdf", "{\"failAfterBytes\": 1000000}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.settings);
        CUploadFileInfo first, second;
        first.m_strLocalFolder = second.m_strLocalFolder = m_strLocal.c_str();
        first.m_strFileName = L"一.pdf";
        second.m_strFileName = c.second;
        BaseLib::CList<CUploadFileInfo> batch(false);
        batch.Add(&first);
        batch.Add(&second);
        EXPECT_FALSE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));
        EXPECT_EQ(first.m_nState, 0);
        EXPECT_EQ(first.m_nFileId, 0);
        EXPECT_EQ(FileNames(StorePath(L"files")), std::vector<std::wstring>{L"补丁.pdf"});
        EXPECT_FALSE(Exists(StorePath(L"history.json")));
    }
}

// The copies of a batch run side by side: each file must still land whole under its own id,
// in the order of the batch, and one failed copy anywhere must leave nothing behind.
TEST_F(ChannelProxyTransferTest, ManyFilesOfABatchAreStoredWholeOrNotAtAll)
{
    // File i holds 1,048,576 + i bytes of its own letter, so a swapped, mixed or shortened copy
    // shows up in the comparison.
    constexpr int kFiles = 9;
    for (int i = 0; i < kFiles; ++i) {
        WriteBytes(LocalFile(std::to_wstring(i) + L".pdf"), std::string((1 << 20) + i, static_cast<char>('a' + i)));
    }
    // The failing round must come first: it expects no history and only the seeded file, and the
    // successful round leaves both behind.
    for (const int missing : {6, -1}) {
        SCOPED_TRACE(missing);
        std::vector<CUploadFileInfo> uploads(kFiles);
        BaseLib::CList<CUploadFileInfo> batch(false);
        for (int i = 0; i < kFiles; ++i) {
            uploads[i].m_nId = 100 + i;
            uploads[i].m_strLocalFolder = m_strLocal.c_str();
            uploads[i].m_strFileName = (std::to_wstring(i) + (i == missing ? L".gone" : L".pdf")).c_str();
            batch.Add(&uploads[i]);
        }
        const int lines = LogLines();
        EXPECT_EQ(m_pProxy->UploadFiles(5, L"某公司", &batch, 33), missing < 0);
        if (missing >= 0) {
            EXPECT_EQ(FileNames(StorePath(L"files")), std::vector<std::wstring>{L"补丁.pdf"})
                << "no copy and no temporary file is left";
            EXPECT_FALSE(Exists(StorePath(L"history.json")));
            // One line for the whole batch, naming the missing file, however many copies were
            // running.
            EXPECT_EQ(LogLines(), lines + 1);
            EXPECT_NE(ReadOrEmpty(m_strLog).find("6.gone"), std::string::npos);
            continue;
        }
        EXPECT_EQ(FileNames(StorePath(L"files")).size(), static_cast<size_t>(kFiles + 1));
        for (int i = 0; i < kFiles; ++i) {
            // Ids follow the order of the batch and not the order in which the copies finish: the
            // fourth file has the first id plus 3.
            EXPECT_EQ(uploads[i].m_nFileId, uploads[0].m_nFileId + i);
            EXPECT_EQ(ReadOrEmpty(StorePath(L"files\\") + uploads[i].m_strServerRef.GetData()),
                      std::string((1 << 20) + i, static_cast<char>('a' + i)));
        }
    }
}

TEST_F(ChannelProxyTransferTest, TwoGibibyteSparseFileIsUploadedWhole)
{
    const std::wstring path = LocalFile(L"大.bin");
    // 2,147,483,648 is one more than a signed 32-bit number can hold, so a length kept in an int
    // anywhere on the way would break. The ll suffix makes the shift itself 64-bit.
    const __int64 size = 2ll << 30;
    ASSERT_TRUE(TestUtil::CreateSparseFile(path, size));
    CUploadFileInfo upload;
    upload.m_strLocalFolder = m_strLocal.c_str();
    upload.m_strFileName = L"大.bin";
    BaseLib::CList<CUploadFileInfo> batch(false);
    batch.Add(&upload);
    ASSERT_TRUE(m_pProxy->UploadFiles(5, L"某公司", &batch, 33));

    const std::wstring stored = StorePath(L"files\\") + upload.m_strServerRef.GetData();
    EXPECT_TRUE(TestUtil::HasSparseFileEnd(stored, size));
}

} // namespace
