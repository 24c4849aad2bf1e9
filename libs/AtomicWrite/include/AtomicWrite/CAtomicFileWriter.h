#pragma once
// Writes a file under a temporary name in its final folder and moves it into place only when
// it is complete, so a write that fails half-way never leaves a partial file under the final
// name and never replaces what was there. Temporary names carry random bits: a process that
// was killed mid-write leaves its file behind, and process ids repeat. Each writer of the
// house names its temporary files with a prefix of its own, and sweeps away only those.
#include "UniqueHandle.h"
#include <string>
#include <windows.h>

namespace AtomicWrite {

class CAtomicFileWriter {
public:
    // Temporary names start with pstrTempPrefix ("~form-"). failAfterBytes: test-only fault,
    // the write fails once that many bytes went out (-1: never).
    CAtomicFileWriter(const std::wstring& folder, const wchar_t* pstrTempPrefix, __int64 failAfterBytes = -1);
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    bool IsOpen() const { return static_cast<bool>(m_file); }
    // The system error of the first failure; 0 while nothing failed.
    DWORD Error() const { return m_dwError; }
    [[nodiscard]] bool Write(const void* data, DWORD size);
    // Leaves a hole of size zero bytes; the file system keeps it sparse where it can.
    [[nodiscard]] bool Skip(DWORD size);
    // Copies source in 1 MiB chunks. False when the source cannot be read or a write fails;
    // the writer then still holds only its temporary file.
    [[nodiscard]] bool CopyFrom(const std::wstring& source);
    // Gives the file its full length and flushes it to disk; Commit then only closes and
    // moves it, unless it was written to since.
    [[nodiscard]] bool Flush();
    // Flushes (unless flushed since the last write), closes and moves the file over finalPath.
    [[nodiscard]] bool Commit(const std::wstring& finalPath);
    // The temporary file while it is open; it keeps its identity when it is moved into place.
    HANDLE GetHandle() const { return m_file.Get(); }

private:
    [[nodiscard]] bool Reserve(DWORD size);
    // Keeps the error of the failed call (later clean-up calls overwrite the last error).
    [[nodiscard]] bool Fail(DWORD error);

    Handles::unique_file m_file;
    std::wstring m_strTempPrefix;
    std::wstring m_strTempPath;
    __int64 m_nFailAfter;
    DWORD m_dwError = 0;
    __int64 m_nPosition = 0;
    bool m_bHolePending = false;
    bool m_bSparseAsked = false;
    bool m_bFlushed = false;
};

} // namespace AtomicWrite
