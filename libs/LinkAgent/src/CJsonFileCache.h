#pragma once
// Parsed store documents that only the service's readers share: the reader and the window
// each fetch an activity, and parsing a large activity costs more than everything else of the
// fetch. An entry is used only while its file has the same path, size and last write time it
// had when it was read; any change to the file reads it afresh.
#include "JsonFile.h"
#include <json/json.h>
#include <list>
#include <memory>
#include <string>
#include <windows.h>

namespace LinkAgent {

class CJsonFileCache {
public:
    // Like ReadJsonFile; root is shared and must not be changed. Not thread-safe: the
    // caller holds its lock around Read.
    JsonRead Read(const std::wstring& path, std::shared_ptr<const Json::Value>& root);
    void Clear() { m_entries.clear(); }

private:
    struct CEntry {
        std::wstring strPath;
        __int64 nSize;
        FILETIME lastWrite;
        std::shared_ptr<const Json::Value> root;
    };

    std::list<CEntry> m_entries;   // most recently used first
};

} // namespace LinkAgent
