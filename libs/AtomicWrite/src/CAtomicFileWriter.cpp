#include "AtomicWrite/CAtomicFileWriter.h"
#include <bcrypt.h>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <set>
#include <vector>
#include <winioctl.h>

namespace AtomicWrite {

namespace {

constexpr DWORD kChunk = 1u << 20;
constexpr wchar_t kTempSuffix[] = L".tmp";
// A fresh name is taken again while an old file holds it.
constexpr int kNameAttempts = 16;
constexpr int kMoveAttempts = 50;
constexpr DWORD kMoveRetryMs = 10;
// A temporary file this old belongs to a writer that died: a live one keeps its file open
// (no sharing, so it cannot be deleted) and renames it a moment after closing it.
constexpr ULONGLONG kStaleAge100ns = 10ull * 60 * 10000000;

unsigned __int64 RandomBits()
{
    unsigned __int64 bits = 0;
    if (BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                                       BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return bits;
    }
    // Without the system's generator the retry on "exists" still keeps names apart.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<unsigned __int64>(counter.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetTickCount64();
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty()) return name;
    const wchar_t last = folder.back();
    return last == L'\\' || last == L'/' ? folder + name : folder + L"\\" + name;
}

std::wstring UniqueTempName(const std::wstring& prefix)
{
    wchar_t name[64];
    swprintf(name, 64, L"%lu-%016llx%ls", static_cast<unsigned long>(GetCurrentProcessId()), RandomBits(),
             kTempSuffix);
    return prefix + name;
}

bool IsTempName(const wchar_t* name, const std::wstring& prefix)
{
    const size_t length = wcslen(name);
    const size_t suffix = wcslen(kTempSuffix);
    return length > prefix.size() + suffix && _wcsnicmp(name, prefix.c_str(), prefix.size()) == 0 &&
           _wcsicmp(name + length - suffix, kTempSuffix) == 0;
}

ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Removes what killed writers with this prefix left in folder, once per folder, prefix and
// process.
void RemoveStaleTemporaries(const std::wstring& folder, const std::wstring& prefix)
{
    static std::mutex s_lock;
    static std::set<std::wstring> s_swept;
    std::wstring key = prefix + L"|" + folder;
    CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    {
        std::lock_guard<std::mutex> hold(s_lock);
        if (!s_swept.insert(key).second) return;
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAW data;
    Handles::unique_find find(FindFirstFileW(JoinPath(folder, prefix + L"*" + kTempSuffix).c_str(), &data));
    if (!find) return;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTempName(data.cFileName, prefix)) continue;
        if (Ticks(now) - Ticks(data.ftLastWriteTime) < kStaleAge100ns) continue;
        // Fails with a sharing violation while a writer still holds the file.
        DeleteFileW(JoinPath(folder, data.cFileName).c_str());
    } while (FindNextFileW(find.Get(), &data));
}

// A file that another process has open cannot be replaced; readers hold store files only
// for a moment, so the move is tried again for a while.
bool ReplaceWithTemporary(const std::wstring& temporary, const std::wstring& target)
{
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (attempt >= kMoveAttempts ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            SetLastError(error);
            return false;
        }
        Sleep(kMoveRetryMs);
    }
}

bool IsAllZero(const char* data, DWORD size)
{
    return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

} // namespace

CAtomicFileWriter::CAtomicFileWriter(const std::wstring& folder, const wchar_t* pstrTempPrefix, __int64 failAfterBytes)
    : m_strTempPrefix(pstrTempPrefix != nullptr ? pstrTempPrefix : L"~"), m_nFailAfter(failAfterBytes)
{
    if (folder.empty()) {
        m_dwError = ERROR_PATH_NOT_FOUND;
        return;
    }
    RemoveStaleTemporaries(folder, m_strTempPrefix);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_strTempPath = JoinPath(folder, UniqueTempName(m_strTempPrefix));
        // No sharing: nobody can delete or replace the file while this writer holds it.
        m_file.Reset(CreateFileW(m_strTempPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (m_file) return;
        m_dwError = GetLastError();
        if (m_dwError != ERROR_FILE_EXISTS && m_dwError != ERROR_ALREADY_EXISTS) return;
    }
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    if (!m_file) return;
    m_file.Reset();
    DeleteFileW(m_strTempPath.c_str());
}

bool CAtomicFileWriter::Fail(DWORD error)
{
    if (m_dwError == 0) m_dwError = error != 0 ? error : ERROR_GEN_FAILURE;
    return false;
}

bool CAtomicFileWriter::Reserve(DWORD size)
{
    if (m_nFailAfter >= 0 && m_nPosition + size > m_nFailAfter) return Fail(ERROR_DISK_FULL);
    return true;
}

bool CAtomicFileWriter::Write(const void* data, DWORD size)
{
    if (!m_file || !Reserve(size)) return false;
    m_bFlushed = false;
    if (m_bHolePending) {
        LARGE_INTEGER position;
        position.QuadPart = m_nPosition;
        if (!SetFilePointerEx(m_file.Get(), position, nullptr, FILE_BEGIN)) return Fail(GetLastError());
        m_bHolePending = false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(m_file.Get(), bytes, size, &written, nullptr) || written == 0) {
            return Fail(GetLastError());
        }
        bytes += written;
        size -= written;
        m_nPosition += written;
    }
    return true;
}

bool CAtomicFileWriter::Skip(DWORD size)
{
    if (!m_file || !Reserve(size)) return false;
    m_bFlushed = false;
    if (!m_bSparseAsked) {
        m_bSparseAsked = true;
        DWORD returned = 0;
        // Best effort: without sparse support the hole is written as zeros by the system.
        DeviceIoControl(m_file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    }
    m_nPosition += size;
    m_bHolePending = true;
    return true;
}

bool CAtomicFileWriter::Flush()
{
    if (!m_file) return false;
    // The file is new and written front to back: only a hole at its end still has to be
    // given its length.
    if (m_bHolePending) {
        LARGE_INTEGER end;
        end.QuadPart = m_nPosition;
        if (!SetFilePointerEx(m_file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file.Get())) {
            return Fail(GetLastError());
        }
        m_bHolePending = false;
    }
    if (!FlushFileBuffers(m_file.Get())) return Fail(GetLastError());
    m_bFlushed = true;
    return true;
}

bool CAtomicFileWriter::Commit(const std::wstring& finalPath)
{
    if (!m_file || (!m_bFlushed && !Flush())) return false;
    m_file.Reset();
    if (!ReplaceWithTemporary(m_strTempPath, finalPath)) {
        const DWORD error = GetLastError();
        DeleteFileW(m_strTempPath.c_str());
        return Fail(error);
    }
    return true;
}

bool CAtomicFileWriter::CopyFrom(const std::wstring& source)
{
    if (!m_file) return false;
    Handles::unique_file input(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input) return Fail(GetLastError());
    std::vector<char> buffer(kChunk);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input.Get(), buffer.data(), kChunk, &got, nullptr)) return Fail(GetLastError());
        if (got == 0) return true;
        const bool ok = IsAllZero(buffer.data(), got) ? Skip(got) : Write(buffer.data(), got);
        if (!ok) return false;
    }
}

} // namespace AtomicWrite
