/*
 * Folds stored history into the live activity record in three passes: form entries, then upload
 * entries, then downloaded files. Each history entry is first looked up among the records already
 * present. Depending on whether the activity allows several forms or uploads, a miss either fills
 * the slot with the same requirement, appends a new record or is dropped. New records belong to
 * the activity's lists, and the channel service only ever receives pointers to records that are
 * already in them.
 */
#include "window/HistoryMerge.h"
#include "data/IRequirementQueries.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include <memory>

namespace {

// Calls visit for every non-null element until it answers true.
template <typename T, typename Visit>
bool AnyOf(const BaseLib::CList<T>& list, Visit visit)
{
    // The size is read again on each round and null elements are skipped, so a visitor always gets
    // a real record.
    for (int i = 0; i < list.GetSize(); ++i) {
        T* element = list.GetAt(i);
        if (element && visit(*element)) return true;
    }
    return false;
}

// Appends a record the list then owns; null when the list could not take it.
template <typename T>
T* Append(BaseLib::CList<T>& list, std::unique_ptr<T> record)
{
    // When Add fails, the unique_ptr still owns the record and frees it on return; release comes
    // only after the list has accepted the pointer, so there is never a second owner.
    if (!list.Add(record.get())) return nullptr;
    return record.release();
}

} // namespace

HistoryMerge::HistoryMerge(CActivityInfo& activity, const IRequirementQueries& queries,
                           IChannelProxy& proxy)
    : m_activity(activity), m_queries(queries), m_proxy(proxy)
{
}

void HistoryMerge::Merge(const BaseLib::CList<CUploadHistoryInfo>& history,
                         const BaseLib::CList<CDownLoadFileInfo>& downloads)
{
    bool severalForms = m_queries.HasSeveralForms();
    // The visitors answer false on purpose, which makes AnyOf walk the whole list.
    // IsFormRequirement splits the history, so an entry goes to MergeForm here or to MergeUpload
    // in the next pass, never to both.
    AnyOf(history, [&](const CUploadHistoryInfo& entry) {
        if (m_queries.IsFormRequirement(entry.m_nRequirementId)) MergeForm(entry, severalForms);
        return false;
    });
    bool severalUploads = m_queries.HasSeveralUploads();
    AnyOf(history, [&](const CUploadHistoryInfo& entry) {
        if (!m_queries.IsFormRequirement(entry.m_nRequirementId)) MergeUpload(entry, severalUploads);
        return false;
    });
    AnyOf(downloads, [&](const CDownLoadFileInfo& downloaded) {
        MergeDownload(downloaded);
        return false;
    });
}

void HistoryMerge::MergeForm(const CUploadHistoryInfo& entry, bool severalForms)
{
    bool matched = AnyOf(m_activity.m_lstForm, [&](CFormFileInfo& form) {
        // A known file id ends the search with the record left untouched, so merging the same form
        // entry again adds nothing.
        if (form.m_nFileId == entry.m_nFileId) return true;
        // With a single form, the requirement id picks the slot and a later entry replaces an
        // earlier one: file 7 and then file 9 for the same requirement leave the slot holding 9.
        // With several forms, only the file id can match.
        if (severalForms || form.m_nRequirementId != entry.m_nRequirementId) return false;
        form.m_strServerRef = entry.m_strServerRef;
        form.m_strFileName = entry.m_strFileName;
        form.m_nFileId = entry.m_nFileId;
        form.m_strReportInfo = entry.m_strInfo;
        form.m_nState = 2;
        m_proxy.UpdateFormFile(&form);
        return true;
    });
    // With a single form, an entry that fits no slot is dropped; new form records are made only
    // when several are allowed.
    if (matched || !severalForms) return;

    auto form = std::make_unique<CFormFileInfo>();
    form->m_strServerRef = entry.m_strServerRef;
    form->m_strReportInfo = entry.m_strInfo;
    form->m_nState = 2;
    form->m_nRequirementId = entry.m_nRequirementId;
    form->m_nFileId = entry.m_nFileId;
    form->m_nTaskId = m_activity.m_nTaskId;
    form->m_strDisplayName = m_queries.GetFormName(entry.m_nRequirementId);
    if (CFormFileInfo* added = Append(m_activity.m_lstForm, std::move(form))) m_proxy.AddFormFile(added);
}

void HistoryMerge::MergeUpload(const CUploadHistoryInfo& entry, bool severalUploads)
{
    bool matched = AnyOf(m_activity.m_lstUpload, [&](CUploadFileInfo& upload) {
        if (upload.m_nFileId == entry.m_nFileId) return true;
        if (severalUploads || upload.m_nRequirementId != entry.m_nRequirementId) return false;
        upload.m_nState = 1;
        upload.m_strServerRef = entry.m_strServerRef;
        upload.m_strUploadInfo = entry.m_strInfo;
        upload.m_nRequirementId = entry.m_nRequirementId;
        return true;
    });
    // A file already in the list, by id or as the update of its required slot, is not
    // added a second time: that would show the same upload twice.
    if (matched) return;
    // Without several uploads, an unmatched entry is added only if its requirement is an upload
    // requirement; with several, this check is skipped.
    if (!severalUploads && !m_queries.IsUploadRequirement(entry.m_nRequirementId)) return;

    auto upload = std::make_unique<CUploadFileInfo>();
    upload->m_nState = 1;
    upload->m_strServerRef = entry.m_strServerRef;
    upload->m_strUploadInfo = entry.m_strInfo;
    upload->m_nRequirementId = entry.m_nRequirementId;
    upload->m_nFileId = entry.m_nFileId;
    upload->m_strFileName = entry.m_strFileName;
    upload->m_nTaskId = m_activity.m_nTaskId;
    BaseLib::CTString name, ext;
    m_queries.GetFileNameAndExt(entry.m_nRequirementId, name, ext);
    upload->m_strDisplayName = name;
    upload->m_strFileTypes = ext;
    upload->m_strExt = ext;
    if (CUploadFileInfo* added = Append(m_activity.m_lstUpload, std::move(upload))) {
        m_proxy.AddUploadFile(added);
    }
}

void HistoryMerge::MergeDownload(const CDownLoadFileInfo& downloaded)
{
    AnyOf(m_activity.m_lstDownload, [&](CDownLoadFileInfo& file) {
        // Only records still in state 0 change, so of two history entries with the same file name
        // the first one's info stays. The search goes on after a hit, so every record with that
        // name is marked.
        if (file.m_nState == 0 && file.m_strFileName == downloaded.m_strFileName) {
            file.m_nState = 1;
            file.m_strDownloadInfo = downloaded.m_strDownloadInfo;
        }
        return false;
    });
}
