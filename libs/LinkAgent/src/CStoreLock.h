#pragma once
// Holds the store's lock file locked while it lives: every read-modify-write of a store
// document and every append to the event log runs under it, so two processes reporting to
// one store keep each other's changes. The system drops the lock when its holder dies, so a
// killed process never leaves the store locked.
#include "UniqueHandle.h"
#include <string>
#include <windows.h>

namespace LinkAgent {

class CStoreLock {
public:
    // Waits until no other process holds the lock of the store in folder.
    explicit CStoreLock(const std::wstring& folder);
    ~CStoreLock();
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

    bool IsHeld() const { return m_bHeld; }
    // The system error when the lock could not be taken.
    DWORD Error() const { return m_dwError; }

private:
    Handles::unique_file m_file;
    bool m_bHeld = false;
    DWORD m_dwError = 0;
};

} // namespace LinkAgent
