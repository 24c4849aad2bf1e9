#pragma once
// What tells one version of a file from another without reading it: its size, its last
// write time, and which file it is. Store documents are replaced by renaming a new file
// over them, so each version is another file (another file index) even when another
// process wrote one of the same size within one tick of the file system's clock.
#include <string>
#include <windows.h>

namespace LinkAgent {

struct CFileStamp {
    __int64 nSize = -1;
    FILETIME lastWrite{};
    DWORD dwVolume = 0;
    unsigned __int64 nFileIndex = 0;

    // byIdentity: the file index counts too (both stamps must come from StampOf).
    bool Matches(const CFileStamp& other, bool byIdentity) const
    {
        return nSize == other.nSize && lastWrite.dwLowDateTime == other.lastWrite.dwLowDateTime &&
               lastWrite.dwHighDateTime == other.lastWrite.dwHighDateTime &&
               (!byIdentity || (dwVolume == other.dwVolume && nFileIndex == other.nFileIndex));
    }
};

// False when the file cannot be asked (missing, no access).
[[nodiscard]] bool StampOf(const std::wstring& path, CFileStamp& stamp);
// Size and last write time only, without opening the file (about a third of the cost
// under Wine); the file index stays 0.
[[nodiscard]] bool QuickStampOf(const std::wstring& path, CFileStamp& stamp);
// The stamp of an open file; false when the system cannot tell.
[[nodiscard]] bool StampOf(HANDLE file, CFileStamp& stamp);

} // namespace LinkAgent
