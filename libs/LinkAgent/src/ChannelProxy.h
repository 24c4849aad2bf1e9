#pragma once
// The reference channel service over a local store folder. One object serves the whole
// process: the UI thread and transfer workers call it at once, so every read-modify-write
// of a store document runs under one lock; file copies run outside it.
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

private:
    ChannelProxy() = default;
    ~ChannelProxy() = default;

    // Runs change on the parsed document under the lock and writes it back when change
    // returns true. A damaged document is left as it is and the update fails.
    [[nodiscard]] bool UpdateDocument(const CStore& store, const std::wstring& path,
                                      const wchar_t* tag,
                                      const std::function<bool(Json::Value&)>& change);
    [[nodiscard]] bool UpdateState(const wchar_t* tag, const std::function<bool(Json::Value&)>& change);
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
};

} // namespace LinkAgent
