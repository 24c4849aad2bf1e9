#pragma once
// The reference channel service over a local store folder. One object serves the whole
// process: the UI thread and transfer workers call it at once, so every read-modify-write
// of a store document runs under one lock, and under the store's lock file against other
// processes; file copies run outside both.
// windows.h first: it renames ReportEvent, and the interface must see the same name here.
#include <windows.h>
#include "reader/IChannelProxy.h"
#include "CJsonFileCache.h"
#include <json/json.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CFileInfo;

namespace LinkAgent {

class CStore;

class ChannelProxy final : public IChannelProxy {
public:
    static ChannelProxy& Instance();

    bool Connect() override;
    int GetVersion() override;
    void UpdateFileState(int id, int state, const wchar_t* info, int kind) override;
    bool DownloadForm(CFormFileInfo* form, int contextCode) override;
    bool DownloadUploadFile(CUploadFileInfo* upload, int contextCode) override;
    bool DownloadFile(CDownLoadFileInfo* file, int contextCode) override;
    bool ReportForms(int contextId, const wchar_t* contextText, BaseLib::CList<CFormFileInfo>* forms,
                     int contextCode) override;
    bool UploadFiles(int contextId, const wchar_t* contextText,
                     BaseLib::CList<CUploadFileInfo>* files, int contextCode) override;
    void AddFormFile(CFormFileInfo* form) override;
    void AddUploadFile(CUploadFileInfo* upload) override;
    void SaveUploadFile(const wchar_t* path, CUploadFileInfo* upload) override;
    void UpdateFormFile(CFormFileInfo* form) override;
    void SaveFormFile(const wchar_t* path, CFormFileInfo* form) override;
    bool GetActivityInfo(int activity, CActivityInfo* info) override;
    bool QueryHistory(int contextId, const wchar_t* contextText, int contextCode, int* unread,
                      BaseLib::CList<CUploadHistoryInfo>* history,
                      BaseLib::CList<CDownLoadFileInfo>* downloads) override;
    void ReportEvent(int contextId, const wchar_t* contextText, const wchar_t* item, int eventCode,
                     int contextCode) override;
    void ReportCompletion(const wchar_t* taskId, int code) override;
    void MarkRead(const wchar_t* activity, int flag) override;
    bool GetAccountInfo(BaseLib::CTString* account, BaseLib::CTString* tenant,
                        BaseLib::CTString* userName, BaseLib::CTString* taxNumber,
                        BaseLib::CTString* serverAddress) override;

    // The optional exports beside GetChannelProxy: the state reports made between the two
    // are kept in memory and written in one durable write when the outermost batch closes
    // (or earlier, before the state is read). Close is true when every report since the
    // outermost open is on disk.
    void OpenReportBatch();
    [[nodiscard]] bool CloseReportBatch();

    // A stored file of the history, as transfers need it.
    struct CStoredFile {
        std::wstring strServerRef;
        std::wstring strFileName;
        std::wstring strFolder;
    };
    // One file of an upload or report batch.
    struct CBatchFile {
        CFileInfo* pRecord;
        std::wstring strFolder;
        std::wstring strName;
    };
    // Every report to state.json sets one member of one of its sections.
    struct CStateChange {
        const char* pszSection;
        std::string strKey;
        Json::Value value;
    };

private:
    ChannelProxy() = default;
    ~ChannelProxy() = default;

    // Runs change on the parsed document under the locks and writes it back when change
    // returns true. A damaged document is left as it is and the update fails.
    [[nodiscard]] bool UpdateDocument(const CStore& store, const std::wstring& path,
                                      const wchar_t* tag,
                                      const std::function<bool(Json::Value&)>& change);
    // The same with m_lock already held.
    [[nodiscard]] bool UpdateDocumentLocked(const CStore& store, const std::wstring& path,
                                            const wchar_t* tag,
                                            const std::function<bool(Json::Value&)>& change);
    // A report that changes nothing returns at once; inside a batch the change waits in
    // m_pending, otherwise it is written now.
    [[nodiscard]] bool ReportState(const wchar_t* tag, CStateChange change);
    // True when the batch holds change already, as the last change of its member.
    [[nodiscard]] bool IsPendingLocked(const CStateChange& change) const;
    [[nodiscard]] bool WritePendingLocked(const wchar_t* tag);
    [[nodiscard]] bool ReadHistory(const CStore& store, const wchar_t* tag, Json::Value& root);
    [[nodiscard]] bool FindStoredFile(const CStore& store, int fileId, int contextCode,
                                      CStoredFile& found);
    // Copies files\<serverRef> of the store to folder\name.
    [[nodiscard]] bool FetchStoredFile(const CStore& store, const wchar_t* tag,
                                       const std::wstring& serverRef, const std::wstring& folder,
                                       const std::wstring& name);
    [[nodiscard]] bool StoreBatch(const wchar_t* tag, const char* kind, int contextId,
                                  const wchar_t* contextText, int contextCode,
                                  std::vector<CBatchFile>& files, const std::wstring& info);
    void CompleteFromHistory(CFileInfo* record, BaseLib::CTString& folder);

    std::mutex m_lock;
    // Store documents as the last calls read or wrote them; used under m_lock.
    CJsonFileCache m_documents;
    // The open report batches (nested opens count) and the changes they hold for the state
    // of m_strPendingStore, in the order they came; used under m_lock.
    int m_nBatchDepth = 0;
    std::wstring m_strPendingStore;
    std::vector<CStateChange> m_pending;
};

} // namespace LinkAgent
