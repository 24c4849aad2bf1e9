#pragma once
// Which file a path names, whatever name it uses: a file is known by its volume's serial
// number and its index on that volume, so its 8.3 short name, another letter case, ".." and a
// second hard link all name the same file as its long name does.
#include "ModulePath.h"
#include "UniqueHandle.h"
#include <string>
#include <vector>
#include <windows.h>

namespace Handles {

struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity& o) const { return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow; }
};

// The identity of the existing file or folder at path; false when there is none or it cannot
// be opened.
inline bool IdentityOfFile(const std::wstring& path, FileIdentity& out)
{
    // Attributes alone may be read even while another program holds the file without sharing.
    unique_file file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.Get(), &info)) return false;
    out = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The full path of an existing file with every part in its long form; empty when the file
// does not exist or the system cannot tell.
inline std::wstring LongPathOf(const std::wstring& path)
{
    const std::wstring full = FullPathOf(path);
    if (full.empty()) return {};
    const DWORD size = ::GetLongPathNameW(full.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    const DWORD length = ::GetLongPathNameW(full.c_str(), buffer.data(), size);
    return length > 0 && length < size ? std::wstring(buffer.data(), length) : std::wstring();
}

// True when both paths name one existing file. Where a file's identity cannot be read, the
// long full paths are compared, without regard to case.
inline bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    FileIdentity ia, ib;
    if (IdentityOfFile(a, ia) && IdentityOfFile(b, ib)) return ia == ib;
    const std::wstring la = LongPathOf(a), lb = LongPathOf(b);
    return !la.empty() && !lb.empty() && ::CompareStringOrdinal(la.c_str(), -1, lb.c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace Handles
