#include "CJsonFileCache.h"

namespace LinkAgent {

namespace {

// state.json, history.json, and the activities on screen and opened just before.
constexpr size_t kMaxEntries = 6;
// Larger documents are parsed on every read rather than held in memory.
constexpr __int64 kMaxCachedBytes = 16ll << 20;

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

JsonRead CJsonFileCache::Read(const std::wstring& path, std::shared_ptr<const Json::Value>& root,
                              bool byIdentity)
{
    CFileStamp now;
    bool stamped = byIdentity ? StampOf(path, now) : QuickStampOf(path, now);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (!SamePath(entry->strPath, path)) continue;
        if (stamped && entry->stamp.Matches(now, byIdentity)) {
            root = entry->root;
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return JsonRead::Ok;
        }
        m_entries.erase(entry);
        break;
    }

    // A kept entry carries the file's identity, so that a read-modify-write can trust it.
    CFileStamp before;
    stamped = StampOf(path, before);
    auto parsed = std::make_shared<Json::Value>();
    const JsonRead read = ReadJsonFile(path, *parsed);
    if (read != JsonRead::Ok) return read;
    root = parsed;
    // Kept only when the file did not change while it was read: otherwise the stamp taken
    // before might belong to other content than the one parsed.
    CFileStamp after;
    if (stamped && StampOf(path, after) && after.Matches(before, true)) Add(path, before, root);
    return read;
}

void CJsonFileCache::Keep(const std::wstring& path, std::shared_ptr<const Json::Value> root,
                          const CFileStamp& written)
{
    Forget(path);
    CFileStamp now;
    if (StampOf(path, now) && now.Matches(written, true)) Add(path, now, std::move(root));
}

void CJsonFileCache::Forget(const std::wstring& path)
{
    m_entries.remove_if([&](const CEntry& entry) { return SamePath(entry.strPath, path); });
}

void CJsonFileCache::Add(const std::wstring& path, const CFileStamp& stamp,
                         std::shared_ptr<const Json::Value> root)
{
    if (stamp.nSize > kMaxCachedBytes) return;
    m_entries.push_front(CEntry{path, stamp, std::move(root)});
    if (m_entries.size() > kMaxEntries) m_entries.pop_back();
}

} // namespace LinkAgent
