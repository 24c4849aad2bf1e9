#pragma once
// Parsed store documents as the service last read or wrote them: the reader and the window
// each fetch an activity, and every report rewrites state.json, and parsing the file again
// cost more than the rest of each call. An entry is used only while its file has the same
// path, size and last write time it had when it was read or written; any change to the file
// reads it afresh.
#include "CFileStamp.h"
#include "JsonFile.h"
#include <json/json.h>
#include <list>
#include <memory>
#include <string>

namespace LinkAgent {

class CJsonFileCache {
public:
    // Like ReadJsonFile; root is shared and must not be changed. Not thread-safe: the
    // caller holds its lock around every call. byIdentity: a kept document is used only
    // while the file is the very file it was read from or written to (a read-modify-write
    // needs that: another process may have put a file of the same size there within one
    // tick of the clock); otherwise the same size and write time are enough.
    JsonRead Read(const std::wstring& path, std::shared_ptr<const Json::Value>& root,
                  bool byIdentity = false);
    // root was just written to path, and written is the stamp of the written file before
    // it was moved into place: kept only when path still has that stamp, so a file another
    // process put there since is read from disk next time.
    void Keep(const std::wstring& path, std::shared_ptr<const Json::Value> root,
              const CFileStamp& written);

private:
    struct CEntry {
        std::wstring strPath;
        CFileStamp stamp;
        std::shared_ptr<const Json::Value> root;
    };

    void Forget(const std::wstring& path);
    void Add(const std::wstring& path, const CFileStamp& stamp, std::shared_ptr<const Json::Value> root);

    std::list<CEntry> m_entries;   // most recently used first
};

} // namespace LinkAgent
