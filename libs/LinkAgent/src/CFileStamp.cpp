#include "CFileStamp.h"

namespace LinkAgent {

bool StampOf(const std::wstring& path, CFileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    stamp.nSize = (static_cast<__int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = data.ftLastWriteTime;
    return true;
}

} // namespace LinkAgent
