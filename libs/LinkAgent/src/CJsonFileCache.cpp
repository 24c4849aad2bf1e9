#include "CJsonFileCache.h"

namespace LinkAgent {

namespace {

// A few activities at a time: the reader's and the window's fetches of the one on screen,
// and the last one or two opened before it.
constexpr size_t kMaxEntries = 4;
// Larger documents are parsed on every read rather than held in memory.
constexpr __int64 kMaxCachedBytes = 16ll << 20;

bool Stamp(const std::wstring& path, __int64& size, FILETIME& lastWrite)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    size = (static_cast<__int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    lastWrite = data.ftLastWriteTime;
    return true;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

JsonRead CJsonFileCache::Read(const std::wstring& path, std::shared_ptr<const Json::Value>& root)
{
    __int64 size = 0;
    FILETIME lastWrite{};
    const bool stamped = Stamp(path, size, lastWrite);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (!SamePath(entry->strPath, path)) continue;
        if (stamped && entry->nSize == size && SameTime(entry->lastWrite, lastWrite)) {
            root = entry->root;
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return JsonRead::Ok;
        }
        m_entries.erase(entry);
        break;
    }

    auto parsed = std::make_shared<Json::Value>();
    const JsonRead read = ReadJsonFile(path, *parsed);
    if (read != JsonRead::Ok) return read;
    root = parsed;
    // Kept only when the file did not change while it was read: otherwise the stamp taken
    // before might belong to other content than the one parsed.
    __int64 sizeAfter = 0;
    FILETIME lastWriteAfter{};
    if (!stamped || size > kMaxCachedBytes || !Stamp(path, sizeAfter, lastWriteAfter) ||
        sizeAfter != size || !SameTime(lastWriteAfter, lastWrite)) {
        return read;
    }
    m_entries.push_front(CEntry{path, size, lastWrite, root});
    if (m_entries.size() > kMaxEntries) m_entries.pop_back();
    return read;
}

} // namespace LinkAgent
