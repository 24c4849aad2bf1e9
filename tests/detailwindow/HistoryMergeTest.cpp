#include <gtest/gtest.h>
#include <map>
#include <vector>
#include "window/HistoryMerge.h"
#include "data/IRequirementQueries.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"

namespace {

// Only the three calls the merge makes are recorded; everything else fails loudly.
class FakeProxy : public IChannelProxy {
public:
    std::vector<CFormFileInfo*> updatedForms, addedForms;
    std::vector<CUploadFileInfo*> addedUploads;

    void UpdateFormFile(CFormFileInfo* form) override { updatedForms.push_back(form); }
    void AddFormFile(CFormFileInfo* form) override { addedForms.push_back(form); }
    void AddUploadFile(CUploadFileInfo* upload) override { addedUploads.push_back(upload); }

    bool Connect() override { return Unexpected(); }
    int GetVersion() override { return Unexpected(); }
    void UpdateFileState(int, int, const wchar_t*, int) override { Unexpected(); }
    bool Reserved3() override { return Unexpected(); }
    bool DownloadForm(CFormFileInfo*, int) override { return Unexpected(); }
    bool DownloadUploadFile(CUploadFileInfo*, int) override { return Unexpected(); }
    bool DownloadFile(CDownLoadFileInfo*, int) override { return Unexpected(); }
    bool ReportForms(int, const wchar_t*, BaseLib::CList<CFormFileInfo>*, int) override { return Unexpected(); }
    bool UploadFiles(int, const wchar_t*, BaseLib::CList<CUploadFileInfo>*, int) override { return Unexpected(); }
    bool Reserved11() override { return Unexpected(); }
    void SaveUploadFile(const wchar_t*, CUploadFileInfo*) override { Unexpected(); }
    bool Reserved14() override { return Unexpected(); }
    bool Reserved15() override { return Unexpected(); }
    void SaveFormFile(const wchar_t*, CFormFileInfo*) override { Unexpected(); }
    bool GetActivityInfo(int, CActivityInfo*) override { return Unexpected(); }
    bool Reserved18() override { return Unexpected(); }
    bool Reserved19() override { return Unexpected(); }
    bool QueryHistory(int, const wchar_t*, int, int*, BaseLib::CList<CUploadHistoryInfo>*,
                      BaseLib::CList<CDownLoadFileInfo>*) override { return Unexpected(); }
    void ReportEvent(int, const wchar_t*, const wchar_t*, int, int) override { Unexpected(); }
    void ReportCompletion(const wchar_t*, int) override { Unexpected(); }
    void MarkRead(const wchar_t*, int) override { Unexpected(); }
    bool Reserved24() override { return Unexpected(); }
    bool Reserved25() override { return Unexpected(); }
    bool Reserved26() override { return Unexpected(); }
    bool Reserved27() override { return Unexpected(); }
    bool Reserved28() override { return Unexpected(); }
    bool Reserved29() override { return Unexpected(); }
    bool Reserved30() override { return Unexpected(); }
    bool Reserved31() override { return Unexpected(); }
    bool GetAccountInfo(BaseLib::CTString*, BaseLib::CTString*, BaseLib::CTString*,
                        BaseLib::CTString*, BaseLib::CTString*) override { return Unexpected(); }

private:
    static bool Unexpected()
    {
        ADD_FAILURE() << "the merge made an unexpected channel call";
        return false;
    }
};

struct Requirement {
    int type;
    const wchar_t* formName;
    const wchar_t* fileName;
    const wchar_t* ext;
};

class FakeQueries : public IRequirementQueries {
public:
    bool severalForms = false, severalUploads = false;
    std::map<int, Requirement> requirements;

    bool HasSeveralForms() const override { return severalForms; }
    bool HasSeveralUploads() const override { return severalUploads; }
    bool IsFormRequirement(int id) const override { return TypeOf(id) == 2; }
    bool IsUploadRequirement(int id) const override { return TypeOf(id) == 3; }
    BaseLib::CTString GetRequirementParams(int) const override { return BaseLib::CTString(); }
    BaseLib::CTString GetFormName(int id) const override
    {
        auto it = requirements.find(id);
        return it == requirements.end() ? BaseLib::CTString() : BaseLib::CTString(it->second.formName);
    }
    void GetFileNameAndExt(int id, BaseLib::CTString& name, BaseLib::CTString& ext) const override
    {
        name.Empty();
        ext.Empty();
        auto it = requirements.find(id);
        if (it == requirements.end()) return;
        name = it->second.fileName;
        ext = it->second.ext;
    }

private:
    int TypeOf(int id) const
    {
        auto it = requirements.find(id);
        return it == requirements.end() ? -1 : it->second.type;
    }
};

constexpr int kFormReq = 20, kOtherFormReq = 21, kUploadReq = 30, kRequiredReq = 40, kMissingReq = 99;

class HistoryMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queries.requirements = {
            {kFormReq, {2, L"增值税申报表", L"", L""}},
            {kOtherFormReq, {2, L"附表一", L"", L""}},
            {kUploadReq, {3, L"", L"其他资料", L"pdf,jpg"}},
            {kRequiredReq, {0, L"", L"营业执照", L"pdf"}},
        };
        activity.m_nTaskId = 77;
    }

    CFormFileInfo* AddForm(int requirement, int fileId)
    {
        auto* form = new CFormFileInfo;
        form->m_nRequirementId = requirement;
        form->m_nFileId = fileId;
        activity.m_lstForm.Add(form);
        return form;
    }
    CUploadFileInfo* AddUpload(int requirement, int fileId)
    {
        auto* upload = new CUploadFileInfo;
        upload->m_nRequirementId = requirement;
        upload->m_nFileId = fileId;
        activity.m_lstUpload.Add(upload);
        return upload;
    }
    void AddHistory(int requirement, int fileId, const wchar_t* info = L"已报送")
    {
        auto* entry = new CUploadHistoryInfo;
        entry->m_nRequirementId = requirement;
        entry->m_nFileId = fileId;
        entry->m_strServerRef = L"ref-";
        entry->m_strServerRef += std::to_wstring(fileId).c_str();
        entry->m_strFileName = L"file.dat";
        entry->m_strInfo = info;
        history.Add(entry);
    }
    void Merge()
    {
        HistoryMerge(activity, queries, proxy).Merge(history, downloads);
    }

    CActivityInfo activity;
    FakeQueries queries;
    FakeProxy proxy;
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
};

} // namespace

TEST_F(HistoryMergeTest, FormsAreMatchedByFileIdThenUpdatedByRequirement)
{
    CFormFileInfo* known = AddForm(kOtherFormReq, 5);
    CFormFileInfo* first = AddForm(kFormReq, 0);
    CFormFileInfo* second = AddForm(kFormReq, 0);
    AddHistory(kOtherFormReq, 5);
    AddHistory(kFormReq, 6, L"2024-03-01 已报送");
    Merge();

    EXPECT_EQ(known->m_nState, 0) << "a form already holding the file is left alone";
    EXPECT_EQ(first->m_nState, 2);
    EXPECT_EQ(first->m_nFileId, 6);
    EXPECT_STREQ(first->m_strServerRef, L"ref-6");
    EXPECT_STREQ(first->m_strFileName, L"file.dat");
    EXPECT_STREQ(first->m_strReportInfo, L"2024-03-01 已报送");
    EXPECT_EQ(second->m_nState, 0) << "only the first form of the requirement takes the entry";
    EXPECT_EQ(proxy.updatedForms, std::vector<CFormFileInfo*>{first});
    EXPECT_TRUE(proxy.addedForms.empty());
    EXPECT_EQ(activity.m_lstForm.GetSize(), 3);
}

TEST_F(HistoryMergeTest, SeveralFormsAddOneRecordPerReportedFile)
{
    queries.severalForms = true;
    CFormFileInfo* slot = AddForm(kFormReq, 0);
    AddHistory(kFormReq, 6);
    AddHistory(kFormReq, 7);
    AddHistory(kFormReq, 7); // the same file twice: added once
    Merge();

    EXPECT_EQ(slot->m_nState, 0);
    ASSERT_EQ(activity.m_lstForm.GetSize(), 3);
    CFormFileInfo* added = activity.m_lstForm.GetAt(1);
    EXPECT_EQ(added->m_nState, 2);
    EXPECT_EQ(added->m_nFileId, 6);
    EXPECT_EQ(added->m_nRequirementId, kFormReq);
    EXPECT_EQ(added->m_nTaskId, 77);
    EXPECT_STREQ(added->m_strServerRef, L"ref-6");
    EXPECT_STREQ(added->m_strReportInfo, L"已报送");
    EXPECT_STREQ(added->m_strDisplayName, L"增值税申报表");
    EXPECT_STREQ(added->m_strFileKind, L"1");
    EXPECT_EQ(proxy.addedForms, (std::vector<CFormFileInfo*>{added, activity.m_lstForm.GetAt(2)}));
    EXPECT_TRUE(proxy.updatedForms.empty());
}

TEST_F(HistoryMergeTest, UploadsAreUpdatedInTheirSlotOrCreatedForFreeUploads)
{
    CUploadFileInfo* slot = AddUpload(kRequiredReq, 0);
    AddHistory(kRequiredReq, 8, L"已上传");
    AddHistory(kUploadReq, 9, L"自选");
    AddHistory(kFormReq, 10); // a form entry never becomes an upload
    Merge();

    EXPECT_EQ(slot->m_nState, 1);
    EXPECT_STREQ(slot->m_strServerRef, L"ref-8");
    EXPECT_STREQ(slot->m_strUploadInfo, L"已上传");
    EXPECT_EQ(slot->m_nFileId, 0) << "the slot keeps its own file id";
    ASSERT_EQ(activity.m_lstUpload.GetSize(), 2);
    CUploadFileInfo* free = activity.m_lstUpload.GetAt(1);
    EXPECT_EQ(free->m_nState, 1);
    EXPECT_EQ(free->m_nFileId, 9);
    EXPECT_EQ(free->m_nRequirementId, kUploadReq);
    EXPECT_EQ(free->m_nTaskId, 77);
    EXPECT_STREQ(free->m_strFileName, L"file.dat");
    EXPECT_STREQ(free->m_strUploadInfo, L"自选");
    EXPECT_STREQ(free->m_strDisplayName, L"其他资料");
    EXPECT_STREQ(free->m_strFileTypes, L"pdf,jpg");
    EXPECT_STREQ(free->m_strExt, L"pdf,jpg");
    EXPECT_EQ(proxy.addedUploads, std::vector<CUploadFileInfo*>{free});
}

TEST_F(HistoryMergeTest, SeveralUploadsAddEveryUnknownFileAndNeverDuplicateAKnownOne)
{
    queries.severalUploads = true;
    CUploadFileInfo* slot = AddUpload(kRequiredReq, 0);
    CUploadFileInfo* known = AddUpload(kUploadReq, 9);
    AddHistory(kRequiredReq, 8);
    AddHistory(kUploadReq, 9);
    Merge();

    EXPECT_EQ(slot->m_nState, 0) << "with several uploads a slot is not overwritten";
    EXPECT_EQ(known->m_nState, 0);
    ASSERT_EQ(activity.m_lstUpload.GetSize(), 3);
    EXPECT_EQ(activity.m_lstUpload.GetAt(2)->m_nFileId, 8);
    EXPECT_STREQ(activity.m_lstUpload.GetAt(2)->m_strDisplayName, L"营业执照");
    EXPECT_EQ(proxy.addedUploads.size(), 1u);
}

TEST_F(HistoryMergeTest, AFreeUploadAlreadyInTheListIsNotAddedAgain)
{
    // Regression: a free-upload entry used to be appended even when the list already held
    // its file, so every opening showed the file once more.
    AddUpload(kUploadReq, 9);
    AddHistory(kUploadReq, 9);
    Merge();
    EXPECT_EQ(activity.m_lstUpload.GetSize(), 1);
    EXPECT_TRUE(proxy.addedUploads.empty());
}

TEST_F(HistoryMergeTest, DownloadsAreMarkedByExactFileName)
{
    const struct {
        const wchar_t* name;
        int state;
        int stateAfter;
        const wchar_t* infoAfter;
    } files[] = {
        {L"补丁.exe", 0, 1, L"已下载 2024-03-01"},
        {L"补丁.exe", 0, 1, L"已下载 2024-03-01"},
        {L"补丁.EXE", 0, 0, L"旧"},
        {L"补丁.exe", 1, 1, L"旧"},
        {L"other.zip", 0, 0, L"旧"},
    };
    for (const auto& f : files) {
        auto* file = new CDownLoadFileInfo;
        file->m_strFileName = f.name;
        file->m_nState = f.state;
        file->m_strDownloadInfo = L"旧";
        activity.m_lstDownload.Add(file);
    }
    auto* done = new CDownLoadFileInfo;
    done->m_strFileName = L"补丁.exe";
    done->m_strDownloadInfo = L"已下载 2024-03-01";
    downloads.Add(done);
    Merge();

    for (int i = 0; i < activity.m_lstDownload.GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(activity.m_lstDownload.GetAt(i)->m_nState, files[i].stateAfter);
        EXPECT_STREQ(activity.m_lstDownload.GetAt(i)->m_strDownloadInfo, files[i].infoAfter);
    }
}

TEST_F(HistoryMergeTest, NullEntriesAndUnknownRequirementsAreSkipped)
{
    activity.m_lstForm.Add(nullptr);
    activity.m_lstUpload.Add(nullptr);
    activity.m_lstDownload.Add(nullptr);
    CFormFileInfo* form = AddForm(kFormReq, 0);
    history.Add(nullptr);
    downloads.Add(nullptr);
    AddHistory(kMissingReq, 11);
    AddHistory(kFormReq, 12);
    Merge();

    EXPECT_EQ(form->m_nFileId, 12);
    EXPECT_EQ(activity.m_lstForm.GetSize(), 2);
    EXPECT_EQ(activity.m_lstUpload.GetSize(), 1) << "history of an unknown requirement adds nothing";
    EXPECT_TRUE(proxy.addedUploads.empty());
}
