#pragma once
#include "reader/IListImpl.h"
#include "reader/Locker.h"
#include <windows.h>

class CQuillbox;

// The module-wide state: this module's handle and the registry of open readers by
// activity identifier. Used on the user-interface thread only.
class DllModule {
public:
    // Identifiers up to this many characters fit an entry; longer ones are refused by every
    // registry operation (and by ShowActivity), so lookups and removals stay consistent.
    static constexpr int kMaxIdLength = 511;

    struct _tgElement {
        wchar_t m_szId[kMaxIdLength + 1];
        CQuillbox* m_pReader; // not owned
    };

    static DllModule& Instance();
    static bool IsValidId(const wchar_t* id);

    DllModule() = default;
    DllModule(const DllModule&) = delete;
    DllModule& operator=(const DllModule&) = delete;
    virtual ~DllModule() = default;

    HMODULE GetModule() const { return m_hModule; }
    void SetModule(HMODULE module) { m_hModule = module; }

    CQuillbox* FindReader(const wchar_t* id);
    // Nothing is added when the identifier is already registered.
    void AddReader(const wchar_t* id, CQuillbox* reader);
    // Removes the first entry with that identifier.
    void RemoveReader(const wchar_t* id);
    // Removes the entry with that identifier only when it belongs to reader.
    void RemoveReaderEntry(const wchar_t* id, const CQuillbox* reader);
    int GetReaderCount() const { return m_lstReaders.GetCount(); }

private:
    _tgElement* FindEntry(const wchar_t* id);

    // Borrowed: the module handle belongs to the loader, never freed here.
    HMODULE m_hModule = nullptr;
    base::IListImpl<_tgElement, base::Locker> m_lstReaders;
};
