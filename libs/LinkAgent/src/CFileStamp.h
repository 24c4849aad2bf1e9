#pragma once
// What tells one version of a file from another without reading it: its size and its last
// write time.
#include <string>
#include <windows.h>

namespace LinkAgent {

struct CFileStamp {
    __int64 nSize = -1;
    FILETIME lastWrite{};

    bool operator==(const CFileStamp& other) const
    {
        return nSize == other.nSize && lastWrite.dwLowDateTime == other.lastWrite.dwLowDateTime &&
               lastWrite.dwHighDateTime == other.lastWrite.dwHighDateTime;
    }
    bool operator!=(const CFileStamp& other) const { return !(*this == other); }
};

// False when the file cannot be asked (missing, no access).
[[nodiscard]] bool StampOf(const std::wstring& path, CFileStamp& stamp);

} // namespace LinkAgent
