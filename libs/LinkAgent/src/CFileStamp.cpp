/*
 * Describes a file's version by size, write time and identity without reading its content. The
 * path form of StampOf opens the file and passes the handle to the handle form; QuickStampOf asks
 * by path alone and leaves volume and index at 0, so its stamps suit only a comparison without
 * identity.
 */
#include "CFileStamp.h"
#include "UniqueHandle.h"

namespace LinkAgent {

bool StampOf(HANDLE file, CFileStamp& stamp)
{
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(file, &data)) return false;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32: high 1 and low 5 give
    // 4294967301.
    stamp.nSize = (static_cast<__int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = data.ftLastWriteTime;
    stamp.dwVolume = data.dwVolumeSerialNumber;
    stamp.nFileIndex = (static_cast<unsigned __int64>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    return true;
}

bool QuickStampOf(const std::wstring& path, CFileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // Clears an identity left in stamp by an earlier call.
    stamp = CFileStamp{};
    stamp.nSize = (static_cast<__int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = data.ftLastWriteTime;
    return true;
}

bool StampOf(const std::wstring& path, CFileStamp& stamp)
{
    // Asks for attributes only and shares everything: a writer replacing the file meanwhile
    // is never held up.
    Handles::unique_file file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && StampOf(file.Get(), stamp);
}

} // namespace LinkAgent
