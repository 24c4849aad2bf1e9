#pragma once
// Fills the plug-in's records from store documents. Lists are appended with elements made
// with new: the plug-in's owning lists delete them (one CRT heap for every module).
#include "CPublishedFolders.h"
#include "CStore.h"
#include "data/Records.h"
#include <json/json.h>
#include <map>
#include <string>

namespace LinkAgent {

// Keys of state.json: UpdateFileState by kind and record id, saved paths by record.
std::string FileStateKey(int kind, int id);
std::string SavedPathKey(const CFileInfo& record);   // empty when the record has no identity

class CRecordReader {
public:
    // state: the parsed state.json whose reports are laid over the activity; tag: the
    // operation that names a refused folder in the log.
    CRecordReader(const CStore& store, const Json::Value& state, const wchar_t* tag);

    void ReadActivity(const Json::Value& doc, int number, CActivityInfo& info) const;
    void ReadHistoryEntry(const Json::Value& entry, CUploadHistoryInfo& history) const;
    void ReadDownload(const Json::Value& object, CDownLoadFileInfo& record) const;

private:
    void ReadFileBase(const Json::Value& object, CFileInfo& record) const;
    void ReadUpload(const Json::Value& object, CUploadFileInfo& record) const;
    void ReadForm(const Json::Value& object, CFormFileInfo& record) const;
    void ReadFeedBackFile(const Json::Value& object, CFeedBackFileInfo& record) const;
    void ReadFeedBackGroup(const Json::Value& object, CFeedBackInfo& group) const;
    void ReadRequirement(const Json::Value& object, CRequirement& requirement) const;
    void Text(const Json::Value& object, const char* key, BaseLib::CTString& target) const;
    void Folder(const Json::Value& object, const char* key, BaseLib::CTString& target) const;
    // Reported state and info of kind 1 (uploads, feedback) or 2 (forms).
    bool ApplyFileState(int kind, int id, int& state, BaseLib::CTString& info) const;
    void ApplySavedPath(const char* section, CFileInfo& record, BaseLib::CTString& folder) const;

    const CStore& m_store;
    const Json::Value& m_state;
    const CPublishedFolders m_folders;
    const wchar_t* m_pszTag;
    // Folder texts of the document as Folder gave them, so each is checked once.
    mutable std::map<std::string, std::wstring> m_checkedFolders;
};

} // namespace LinkAgent
