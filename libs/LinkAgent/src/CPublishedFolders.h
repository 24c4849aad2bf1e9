#pragma once
// Which folders of the store's own records (activities, history) may be used: the service
// writes into them and reads from them, so one that points anywhere else would let a store
// document replace or send any file. A folder a user chose arrives in a record, not here.
#include "CStore.h"
#include <string>

namespace LinkAgent {

class CPublishedFolders {
public:
    // The store folder and, when settings.json names one, its download root.
    explicit CPublishedFolders(const CStore& store);

    // folder itself when it lies inside the store or the download root; otherwise empty
    // (the record's folder reads as missing), logged once per folder and process.
    std::wstring Checked(const std::wstring& folder, const wchar_t* tag) const;

private:
    [[nodiscard]] bool Allows(const std::wstring& folder) const;

    std::wstring m_strStore;   // full paths without trailing separators
    std::wstring m_strRoot;
};

// A folder inside the store as the store's documents keep it: "%STORE%" and the rest of its
// full path, so the store still names it after being copied elsewhere. Any other folder is
// given back as it is.
std::wstring StoreRelative(const CStore& store, const std::wstring& folder);

} // namespace LinkAgent
