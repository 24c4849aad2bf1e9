#include "CPublishedFolders.h"
#include "BaseLib/CLog.h"
#include "ModulePath.h"
#include "TextUtil.h"
#include <mutex>
#include <set>
#include <vector>
#include <windows.h>

namespace LinkAgent {

namespace {

// The fully qualified folder with "." and ".." resolved and no trailing separator; empty
// for anything that is not a plain folder path (relative, a stream, a device path).
std::wstring Normalised(const std::wstring& folder)
{
    if (!Handles::IsFullyQualifiedPath(folder.c_str()) || folder.find(L':', 2) != std::wstring::npos ||
        folder.compare(0, 4, L"\\\\?\\") == 0 || folder.compare(0, 4, L"\\\\.\\") == 0) {
        return {};
    }
    const std::wstring full = Handles::FullPathOf(folder);
    return full.empty() ? std::wstring() : WithoutTrailingSeparators(full);
}

bool IsInside(const std::wstring& folder, const std::wstring& root)
{
    if (root.empty() || folder.size() < root.size()) return false;
    if (CompareStringOrdinal(folder.c_str(), static_cast<int>(root.size()), root.c_str(),
                             static_cast<int>(root.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    return folder.size() == root.size() || folder[root.size()] == L'\\' || root.back() == L'\\';
}

// A store of 20,000 records with one bad folder must not write 20,000 log lines.
bool FirstTimeLogged(const std::wstring& folder)
{
    static std::mutex s_lock;
    static std::set<std::wstring> s_logged;
    std::lock_guard<std::mutex> hold(s_lock);
    return s_logged.insert(folder).second;
}

} // namespace

CPublishedFolders::CPublishedFolders(const CStore& store)
    : m_strStore(Normalised(store.Folder()))
{
    const std::wstring root = store.Settings().m_strDownloadRoot;
    if (root.empty()) return;
    m_strRoot = Normalised(root);
    if (m_strRoot.empty() && FirstTimeLogged(root)) {
        CLog::Instance()->LogEx(CLog::kLevel, L"LinkAgent::Settings", __LINE__,
                                L"downloadRoot %s is not a fully qualified folder; ignored", root.c_str());
    }
}

bool CPublishedFolders::Allows(const std::wstring& folder) const
{
    const std::wstring full = Normalised(folder);
    return !full.empty() && (IsInside(full, m_strStore) || IsInside(full, m_strRoot));
}

std::wstring CPublishedFolders::Checked(const std::wstring& folder, const wchar_t* tag) const
{
    if (folder.empty() || Allows(folder)) return folder;
    if (FirstTimeLogged(folder)) {
        CLog::Instance()->LogEx(CLog::kLevel, tag, __LINE__,
                                L"folder %s lies outside the store and its download root; treated as missing",
                                folder.c_str());
    }
    return {};
}

std::wstring StoreRelative(const CStore& store, const std::wstring& folder)
{
    const std::wstring root = Normalised(store.Folder());
    const std::wstring full = Normalised(folder);
    if (full.empty() || !IsInside(full, root)) return folder;
    std::wstring relative = L"%STORE%" + full.substr(root.size());
    // Download folders end with a separator, and the plug-in joins some of them to a name
    // without one.
    if ((folder.back() == L'\\' || folder.back() == L'/') && relative.back() != L'\\') relative += L'\\';
    return relative;
}

} // namespace LinkAgent
