#pragma once
// One store folder: where each document lives, its settings and its folder token.
// Layout and formats: ../STORE.md.
#include <string>
#include <windows.h>

namespace LinkAgent {

struct CStoreSettings {
    DWORD m_nTransferDelayMs = 0;
    __int64 m_nFailAfterBytes = -1;   // test-only fault for every store and transfer write
    // A second folder, besides the store, that the store's records may name; empty: none.
    std::wstring m_strDownloadRoot;
};

class CStore {
public:
    explicit CStore(std::wstring folder);

    const std::wstring& Folder() const { return m_strFolder; }
    std::wstring ActivityPath(int number) const;
    std::wstring HistoryPath() const { return Path(L"history.json"); }
    std::wstring StatePath() const { return Path(L"state.json"); }
    std::wstring EventsPath() const { return Path(L"events.log"); }
    std::wstring AccountPath() const { return Path(L"account.json"); }
    std::wstring FilesFolder() const { return Path(L"files"); }

    // Read on every call, so a changed settings.json applies without a restart.
    CStoreSettings Settings() const;

    // Replaces each "%STORE%" with the store folder: record folders in the store stay
    // valid wherever the store is copied.
    std::wstring Expand(const char* begin, const char* end) const;

private:
    std::wstring Path(const wchar_t* name) const;

    std::wstring m_strFolder;
};

} // namespace LinkAgent
