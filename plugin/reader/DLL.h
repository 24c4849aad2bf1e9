#pragma once
#include "UniqueHandle.h"
#include <windows.h>

// One library loaded by fully qualified path; anything else (a bare name, "\x.dll" from an
// unknown folder) is refused. Its dependencies are searched in its own folder first; the
// process's current directory is never touched, because worker threads load libraries at
// the same time and a changed current directory invites planted DLLs.
class DLL {
public:
    explicit DLL(const wchar_t* path);
    DLL(const DLL&) = delete;
    DLL& operator=(const DLL&) = delete;
    virtual ~DLL();

    HMODULE GetHandle() const { return m_hModule.Get(); }
    bool IsLoaded() const { return static_cast<bool>(m_hModule); }
    // 0, or the system error of the failed load or of a missing export.
    DWORD GetError() const { return m_dwError; }
    void SetError(DWORD error) { m_dwError = error; }

    // The export, or null with its system error stored in the error code.
    FARPROC GetExport(const char* name);

private:
    Handles::unique_hmodule m_hModule;
    DWORD m_dwError;
};
