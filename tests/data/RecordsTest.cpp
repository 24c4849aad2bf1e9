#include "data/Records.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

TEST(RecordsTest, NewActivityHasDefaultsAndEmptyLists)
{
    CActivityInfo record;
    EXPECT_TRUE(record.m_bValid);
    EXPECT_FALSE(record.m_bRead);
    EXPECT_EQ(0, record.m_nCompletion);
    EXPECT_EQ(0, record.m_nTaskId + record.m_nContextId + record.m_nContextCode + record.m_nSpare);
    EXPECT_EQ(0, record.m_lstDownload.GetSize() + record.m_lstUpload.GetSize() + record.m_lstForm.GetSize() +
                 record.m_lstRequirement.GetSize() + record.m_lstFeedBack.GetSize());
    for (const BaseLib::CTString* text : {&record.m_strTitle, &record.m_strStartDate, &record.m_strEndDate,
                                          &record.m_strContextText, &record.m_strContent, &record.m_strSpare7})
        EXPECT_TRUE(text->IsEmpty());
    EXPECT_TRUE(record.m_lstDownload.IsOwner() && record.m_lstFeedBack.IsOwner());
}

TEST(RecordsTest, FileKindIsOneForFormsAndZeroForEveryOtherFileRecord)
{
    std::unique_ptr<CFileInfo> records[] = {
        std::make_unique<CDownLoadFileInfo>(), std::make_unique<CFeedBackFileInfo>(),
        std::make_unique<CUploadFileInfo>(), std::make_unique<CFormFileInfo>()};
    const wchar_t* expected[] = {L"0", L"0", L"0", L"1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(expected[i], records[i]->m_strFileKind.GetData()) << i;
        EXPECT_EQ(0, records[i]->m_nId + records[i]->m_nFileId + records[i]->m_nState + records[i]->m_nRequirementId);
        EXPECT_TRUE(records[i]->m_strFileName.IsEmpty());
    }
}

void FillBase(CFileInfo& file, int seed)
{
    file.m_nId = seed + 1;
    file.m_nFileId = seed + 2;
    file.m_nTaskId = seed + 3;
    file.m_nRequirementId = seed + 4;
    file.m_nState = seed + 5;
    file.m_strFileName = (L"name" + std::to_wstring(seed)).c_str();
    file.m_strExt = L"pdf";
    file.m_strLocalFolder = L"C:\\local";
    file.m_strFileKind = L"7";
    file.m_strServerRef = L"ref";
}

void ExpectCommonCopied(const CFileInfo& target, const CFileInfo& source)
{
    EXPECT_EQ(source.m_nId, target.m_nId);
    EXPECT_EQ(source.m_nRequirementId, target.m_nRequirementId);
    EXPECT_EQ(source.m_nState, target.m_nState);
    EXPECT_EQ(source.m_strFileName, target.m_strFileName);
    EXPECT_EQ(source.m_strExt, target.m_strExt);
    EXPECT_EQ(source.m_strLocalFolder, target.m_strLocalFolder);
    EXPECT_EQ(source.m_strFileKind, target.m_strFileKind);
    EXPECT_EQ(source.m_strServerRef, target.m_strServerRef);
}

TEST(RecordsTest, DownloadCopyKeepsTargetFileIdAndSpare)
{
    CDownLoadFileInfo source, target;
    FillBase(source, 10);
    source.m_nDownloadId = 77;
    source.m_strDisplayName = L"补丁";
    source.m_strDownloadInfo = L"info";
    source.m_strSpare = L"source spare";
    target.m_nFileId = 5;
    target.m_strSpare = L"target spare";

    target.CopyFrom(&source);

    ExpectCommonCopied(target, source);
    EXPECT_EQ(source.m_nTaskId, target.m_nTaskId);
    EXPECT_EQ(77, target.m_nDownloadId);
    EXPECT_EQ(source.m_strDisplayName, target.m_strDisplayName);
    EXPECT_EQ(source.m_strDownloadInfo, target.m_strDownloadInfo);
    EXPECT_EQ(5, target.m_nFileId);
    EXPECT_STREQ(L"target spare", target.m_strSpare.GetData());
}

TEST(RecordsTest, FeedBackCopyKeepsTargetDisplayNameDownloadIdFileIdAndTask)
{
    CFeedBackFileInfo source, target;
    FillBase(source, 20);
    source.m_nDownloadId = 88;
    source.m_strDisplayName = L"source name";
    source.m_strDownloadInfo = L"info";
    source.m_nSpare = 9;
    source.m_strFeedBackText = L"反馈";
    target.m_nFileId = 6;
    target.m_nTaskId = 7;
    target.m_nDownloadId = 8;
    target.m_strDisplayName = L"target name";

    target.CopyFrom(&source);

    ExpectCommonCopied(target, source);
    EXPECT_EQ(source.m_strDownloadInfo, target.m_strDownloadInfo);
    EXPECT_EQ(9, target.m_nSpare);
    EXPECT_EQ(source.m_strFeedBackText, target.m_strFeedBackText);
    EXPECT_EQ(6, target.m_nFileId);
    EXPECT_EQ(7, target.m_nTaskId);
    EXPECT_EQ(8, target.m_nDownloadId);
    EXPECT_STREQ(L"target name", target.m_strDisplayName.GetData());
}

TEST(RecordsTest, UploadAndFormCopiesTakeEveryMember)
{
    CUploadFileInfo upload, uploadCopy;
    FillBase(upload, 30);
    upload.m_strUploadInfo = L"up";
    upload.m_strDisplayName = L"营业执照";
    upload.m_strFileTypes = L"pdf|jpg";
    upload.m_nRefillAge = 3;
    uploadCopy.CopyFrom(&upload);
    ExpectCommonCopied(uploadCopy, upload);
    EXPECT_EQ(upload.m_nFileId, uploadCopy.m_nFileId);
    EXPECT_EQ(upload.m_nTaskId, uploadCopy.m_nTaskId);
    EXPECT_EQ(upload.m_strUploadInfo, uploadCopy.m_strUploadInfo);
    EXPECT_EQ(upload.m_strDisplayName, uploadCopy.m_strDisplayName);
    EXPECT_EQ(upload.m_strFileTypes, uploadCopy.m_strFileTypes);
    EXPECT_EQ(3, uploadCopy.m_nRefillAge);

    CFormFileInfo form, formCopy;
    FillBase(form, 40);
    form.m_strFormFolder = L"C:\\forms";
    form.m_strDisplayName = L"报表";
    form.m_strReportInfo = L"reported";
    form.m_nRefillAge = 2;
    form.m_strSpare = L"spare";
    formCopy.CopyFrom(&form);
    ExpectCommonCopied(formCopy, form);
    EXPECT_EQ(form.m_nFileId, formCopy.m_nFileId);
    EXPECT_EQ(form.m_nTaskId, formCopy.m_nTaskId);
    EXPECT_EQ(form.m_strFormFolder, formCopy.m_strFormFolder);
    EXPECT_EQ(form.m_strDisplayName, formCopy.m_strDisplayName);
    EXPECT_EQ(form.m_strReportInfo, formCopy.m_strReportInfo);
    EXPECT_EQ(2, formCopy.m_nRefillAge);
    EXPECT_EQ(form.m_strSpare, formCopy.m_strSpare);
}

TEST(RecordsTest, CopyFromNullOrSelfChangesNothing)
{
    CDownLoadFileInfo download;
    FillBase(download, 50);
    CFeedBackFileInfo feedBack;
    FillBase(feedBack, 60);
    CUploadFileInfo upload;
    FillBase(upload, 70);
    CFormFileInfo form;
    FillBase(form, 80);

    download.CopyFrom(nullptr);
    feedBack.CopyFrom(nullptr);
    upload.CopyFrom(nullptr);
    form.CopyFrom(nullptr);
    form.CopyFrom(&form);

    EXPECT_STREQ(L"name50", download.m_strFileName.GetData());
    EXPECT_STREQ(L"name60", feedBack.m_strFileName.GetData());
    EXPECT_STREQ(L"name70", upload.m_strFileName.GetData());
    EXPECT_STREQ(L"name80", form.m_strFileName.GetData());
    EXPECT_EQ(81, form.m_nId);
}

// Records whose destruction appends a letter, so order and count can be checked.
std::wstring g_destroyed;

template <typename Base>
struct Traced : Base {
    explicit Traced(wchar_t letter) : m_letter(letter) {}
    ~Traced() override { g_destroyed += m_letter; }
    wchar_t m_letter;
};

TEST(RecordsTest, DestroyingActivityEmptiesListsInMemberOrderAndSkipsNullEntries)
{
    g_destroyed.clear();
    {
        CActivityInfo record;
        record.m_lstFeedBack.Add(nullptr);
        auto* group = new CFeedBackInfo();
        group->m_lstFile.Add(new Traced<CFeedBackFileInfo>(L'B'));
        group->m_lstFile.Add(nullptr);
        record.m_lstFeedBack.Add(group);
        record.m_lstForm.Add(new Traced<CFormFileInfo>(L'F'));
        record.m_lstUpload.Add(nullptr);
        record.m_lstUpload.Add(new Traced<CUploadFileInfo>(L'U'));
        record.m_lstDownload.Add(new Traced<CDownLoadFileInfo>(L'D'));
        record.m_lstDownload.Add(nullptr);
        record.m_lstDownload.Add(new Traced<CDownLoadFileInfo>(L'd'));
        record.m_lstRequirement.Add(nullptr);
        record.m_lstRequirement.Add(new CRequirement());
    }
    EXPECT_EQ(L"DdUFB", g_destroyed);
}

} // namespace
