/*
 * Runs downloads, uploads and form reports through ProgressWindow against the fixture's store,
 * then compares the modal result, the caller's record and the files on disk. Each test fills a
 * record, gives its address to a window and passes that window to Run, which returns once the
 * channel library is unloaded. Result 1 goes with a changed state and a whole file, result 2 with
 * state 0, no new files and no history. SetUp puts one patch file into the store, which the tests
 * download or expect to find alone there.
 */
#include "TestUtil.h"
#include "StoreFixture.h"
#include "dialogs/ProgressWindow.h"

#include <functional>

using namespace StoreTest;

namespace {

using TestUtil::WaitUntil;

// The plug-in's module folder is this executable's, where the reference LinkAgent.dll lies;
// every transfer's worker loads it and frees it again, so each transfer starts the library
// afresh over what the store kept.
class TransferTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_pProxy = nullptr;
        m_channel.Reset();
        DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        DuiLib::CPaintManagerUI::SetResourcePath((ExeFolder() + L"\\skin").c_str());
        // 3 MiB and a three-byte tail, 3145731 bytes in all: the failure set at 1500000 bytes
        // falls inside the file, and a copy that stops short lacks the tail and compares unequal.
        m_strPatch = std::string(3 << 20, 'p') + "end";
        WriteStore(L"files\\补丁.pdf", m_strPatch);
    }

    // Runs the window and waits until its worker has given the library back.
    int Run(ProgressWindow& window)
    {
        const int result = window.RunModal();
        // The modal loop can end before the worker has freed the library, so the module handle is
        // polled. EXPECT is used because a gtest ASSERT can't return from a function with a
        // result.
        EXPECT_TRUE(WaitUntil([] { return GetModuleHandleW(L"LinkAgent.dll") == nullptr; }, 5000))
            << "the worker kept the channel library loaded";
        return result;
    }

    // Both the stored and the local name get the same value, so a test can spoil one and leave the
    // other valid.
    void Prepare(CDownLoadFileInfo& file, const std::wstring& folder, const wchar_t* name = L"补丁.pdf")
    {
        file.m_nId = 7;
        file.m_strFileName = name;
        file.m_strServerRef = name;
        file.m_strLocalFolder = (folder + L"\\").c_str();
    }

    std::string m_strPatch;
};

TEST_F(TransferTest, EveryTransferWorksAcrossRestartsOfTheLibrary)
{
    // This folder is not made beforehand, yet the download has to succeed. The failure table
    // further down has the case where its parent is missing too.
    const std::wstring downloads = Join(m_strLocal, L"下载");
    CDownLoadFileInfo patch;
    Prepare(patch, downloads);
    ProgressWindow download(&patch, 33);
    ASSERT_EQ(Run(download), 1);
    EXPECT_EQ(ReadOrEmpty(Join(downloads, L"补丁.pdf")), m_strPatch);
    EXPECT_EQ(patch.m_nState, 1);
    EXPECT_FALSE(patch.m_strDownloadInfo.IsEmpty());

    // Upload, then fetch the upload back into another folder.
    const std::string material(1500000, 'm');
    WriteBytes(Join(m_strLocal, L"资料.pdf"), material);
    CUploadFileInfo upload;
    upload.m_nId = 21;
    upload.m_strFileName = L"资料.pdf";
    upload.m_strLocalFolder = m_strLocal.c_str();
    ProgressWindow report(5, L"某公司", 33);
    // The batch takes the record's address and the outcome is read from that same object, so the
    // record has to outlive the run.
    report.m_lstUploadBatch.Add(&upload);
    ASSERT_EQ(Run(report), 1);
    EXPECT_EQ(upload.m_nState, 1);
    // The fetch below names the file by this id alone, so there is no point in going on without
    // one.
    ASSERT_NE(upload.m_nFileId, 0);

    const std::wstring fetched = Join(m_strLocal, L"取回");
    MakeFolder(fetched);
    // No file name is set: the name on disk has to come from the id, which was given out during an
    // earlier load of the library.
    CUploadFileInfo fetch;
    fetch.m_nFileId = upload.m_nFileId;
    fetch.m_strLocalFolder = fetched.c_str();
    ProgressWindow fetchBack(&fetch, 33);
    ASSERT_EQ(Run(fetchBack), 1);
    EXPECT_EQ(ReadOrEmpty(Join(fetched, L"资料.pdf")), material);

    // Report a form, then fetch its data back.
    const std::wstring formFolder = Join(m_strLocal, L"表单");
    MakeFolder(formFolder);
    WriteBytes(Join(formFolder, L"数据.xml"), "<form a=\"1\"/>");
    CFormFileInfo form;
    form.m_nId = 31;
    form.m_strFileName = L"数据.xml";
    form.m_strFormFolder = formFolder.c_str();
    ProgressWindow reportForm(5, L"某公司", 33);
    reportForm.m_lstFormBatch.Add(&form);
    ASSERT_EQ(Run(reportForm), 1);
    // A reported form ends in state 2, where the download and the upload above end in 1.
    EXPECT_EQ(form.m_nState, 2);

    // With the original gone, the comparison at the end can only pass if the fetch wrote the file
    // anew.
    DeleteFileW(Join(formFolder, L"数据.xml").c_str());
    CFormFileInfo again;
    again.m_nFileId = form.m_nFileId;
    again.m_strFormFolder = formFolder.c_str();
    ProgressWindow formData(&again, 33);
    ASSERT_EQ(Run(formData), 1);
    EXPECT_STREQ(again.m_strFileName, L"数据.xml");
    EXPECT_EQ(ReadOrEmpty(Join(formFolder, L"数据.xml")), "<form a=\"1\"/>");
}

TEST_F(TransferTest, FailedDownloadGivesTwoAndLeavesTheFolderAsItWas)
{
    const std::wstring folder = Join(m_strLocal, L"下载");
    MakeFolder(folder);
    WriteBytes(Join(folder, L"补丁.pdf"), "the copy the user already has");
    // Lies beside the files folder, so "..\secret.txt" leads to a file that does exist and the
    // refusal can't be put down to a missing source.
    WriteStore(L"secret.txt", "store side");
    const struct {
        const char* what;
        std::function<void(CDownLoadFileInfo&)> arrange;
    } cases[] = {
        {"missing source", [](CDownLoadFileInfo& f) { f.m_strServerRef = L"无此文件.pdf"; }},
        {"destination folder and its parent missing",
         [this](CDownLoadFileInfo& f) { f.m_strLocalFolder = (Join(m_strLocal, L"无\\更深") + L"\\").c_str(); }},
        {"destination folder is a file",
         [&](CDownLoadFileInfo& f) { f.m_strLocalFolder = Join(folder, L"补丁.pdf").c_str(); }},
        {"write fails half-way", [this](CDownLoadFileInfo&) { WriteSettings("{\"failAfterBytes\": 1500000}"); }},
        {"stored name with path parts", [](CDownLoadFileInfo& f) { f.m_strServerRef = L"..\\secret.txt"; }},
        {"local name with path parts", [](CDownLoadFileInfo& f) { f.m_strFileName = L"..\\补丁.pdf"; }},
        {"local name with a drive", [](CDownLoadFileInfo& f) { f.m_strFileName = L"C:补丁.pdf"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDownLoadFileInfo file;
        Prepare(file, folder);
        // Runs after Prepare, so each case overrides one thing in an otherwise valid download.
        c.arrange(file);
        ProgressWindow window(&file, 33);
        EXPECT_EQ(Run(window), 2);
        EXPECT_EQ(file.m_nState, 0);
        // One name only: neither a partial nor a temporary file may stay beside the user's copy.
        EXPECT_EQ(FileNames(folder), std::vector<std::wstring>{L"补丁.pdf"});
        EXPECT_EQ(ReadOrEmpty(Join(folder, L"补丁.pdf")), "the copy the user already has");
        // Empty although the download folder lies in it, so only files are listed. A local name of
        // "..\补丁.pdf" that was followed would show up here.
        EXPECT_EQ(FileNames(m_strLocal), std::vector<std::wstring>{});
        EXPECT_FALSE(Exists(StorePath(L"history.json")));
        // Takes back failAfterBytes, which would otherwise make the following cases fail for the
        // wrong reason.
        WriteSettings("{}");
    }
}

TEST_F(TransferTest, FailedUploadGivesTwoAndStoresNothing)
{
    // 2097152 bytes, so a write that fails after 1000000 has already stored part of the file.
    WriteBytes(Join(m_strLocal, L"一.pdf"), std::string(2 << 20, '1'));
    const struct {
        const char* what;
        const wchar_t* name;
        const char* settings;
    } cases[] = {
        {"missing local file", L"无.pdf", "{}"},
        {"write fails half-way", L"一.pdf", "{\"failAfterBytes\": 1000000}"},
        {"name with path parts", L"..\\一.pdf", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.settings);
        CUploadFileInfo upload;
        upload.m_strLocalFolder = m_strLocal.c_str();
        upload.m_strFileName = c.name;
        ProgressWindow window(5, L"某公司", 33);
        window.m_lstUploadBatch.Add(&upload);
        EXPECT_EQ(Run(window), 2);
        EXPECT_EQ(upload.m_nState, 0);
        EXPECT_EQ(upload.m_nFileId, 0);
        // Only the patch from SetUp remains; a partly stored upload would add a second name.
        EXPECT_EQ(FileNames(StorePath(L"files")), std::vector<std::wstring>{L"补丁.pdf"});
        EXPECT_EQ(FileNames(m_strLocal), std::vector<std::wstring>{L"一.pdf"});
        EXPECT_FALSE(Exists(StorePath(L"history.json")));
    }
}

TEST_F(TransferTest, EmptyAndHugeSparseFilesArriveWhole)
{
    WriteStore(L"files\\空.txt", "");
    const std::wstring big = StorePath(L"files\\大.bin");
    // 2147483648 bytes, one more than a signed 32-bit integer holds, so a size or offset kept in
    // an int would overflow.
    const __int64 size = 2ll << 30;
    ASSERT_TRUE(TestUtil::CreateSparseFile(big, size));
    const std::wstring folder = Join(m_strLocal, L"下载");
    for (const wchar_t* name : {L"空.txt", L"大.bin"}) {
        CDownLoadFileInfo file;
        Prepare(file, folder, name);
        ProgressWindow window(&file, 33);
        EXPECT_EQ(Run(window), 1);
    }
    // An empty read alone would be weak proof of arrival, so existence is checked by itself.
    EXPECT_TRUE(Exists(Join(folder, L"空.txt")));
    EXPECT_EQ(ReadOrEmpty(Join(folder, L"空.txt")), "");

    // Looks at the file's end and size instead of reading 2 GiB into a string for comparison.
    EXPECT_TRUE(TestUtil::HasSparseFileEnd(Join(folder, L"大.bin"), size));
    EXPECT_EQ(FileNames(folder), (std::vector<std::wstring>{L"大.bin", L"空.txt"}));
}

} // namespace
