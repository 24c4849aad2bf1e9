#include "CFileWriter.h"
#include "TextUtil.h"
#include <atomic>
#include <cstring>
#include <vector>
#include <winioctl.h>

namespace LinkAgent {

namespace {

constexpr DWORD kChunk = 1u << 20;

std::wstring UniqueTempName()
{
    static std::atomic<unsigned> s_counter{0};
    wchar_t name[64];
    swprintf(name, 64, L"~linkagent-%lu-%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
             ++s_counter);
    return name;
}

bool IsAllZero(const char* data, DWORD size)
{
    return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

CFileWriter::CFileWriter(const std::wstring& folder, __int64 failAfterBytes)
    : m_nFailAfter(failAfterBytes)
{
    m_strTempPath = JoinPath(folder, UniqueTempName());
    if (m_strTempPath.empty()) return;
    m_file.Reset(CreateFileW(m_strTempPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

CFileWriter::~CFileWriter()
{
    if (!m_file) return;
    m_file.Reset();
    DeleteFileW(m_strTempPath.c_str());
}

bool CFileWriter::Reserve(DWORD size)
{
    if (m_nFailAfter >= 0 && m_nPosition + size > m_nFailAfter) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

bool CFileWriter::Write(const void* data, DWORD size)
{
    if (!m_file || !Reserve(size)) return false;
    if (m_bHolePending) {
        LARGE_INTEGER position;
        position.QuadPart = m_nPosition;
        if (!SetFilePointerEx(m_file.Get(), position, nullptr, FILE_BEGIN)) return false;
        m_bHolePending = false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(m_file.Get(), bytes, size, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
        m_nPosition += written;
    }
    return true;
}

bool CFileWriter::Skip(DWORD size)
{
    if (!m_file || !Reserve(size)) return false;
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

bool CFileWriter::Commit(const std::wstring& finalPath)
{
    if (!m_file) return false;
    LARGE_INTEGER end;
    end.QuadPart = m_nPosition;
    if (!SetFilePointerEx(m_file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(m_file.Get()) ||
        !FlushFileBuffers(m_file.Get())) {
        return false;
    }
    m_file.Reset();
    if (!MoveFileExW(m_strTempPath.c_str(), finalPath.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(m_strTempPath.c_str());
        return false;
    }
    return true;
}

bool CopyFileInto(const std::wstring& source, CFileWriter& writer)
{
    if (!writer.IsOpen()) return false;
    Handles::unique_file input(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input) return false;
    std::vector<char> buffer(kChunk);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input.Get(), buffer.data(), kChunk, &got, nullptr)) return false;
        if (got == 0) return true;
        const bool ok = IsAllZero(buffer.data(), got) ? writer.Skip(got)
                                                       : writer.Write(buffer.data(), got);
        if (!ok) return false;
    }
}

bool EnsureFolder(const std::wstring& folder)
{
    if (folder.empty()) return false;
    const std::wstring path = WithoutTrailingSeparators(folder);
    if (IsFolder(path)) return true;
    std::wstring parent, leaf;
    if (!SplitPath(path, parent, leaf) || !IsFolder(WithoutTrailingSeparators(parent + L"\\"))) {
        return false;
    }
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || IsFolder(path);
}

} // namespace LinkAgent
