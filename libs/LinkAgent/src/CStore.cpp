/*
 * Turns a store folder into the paths of its documents and reads its settings, keeping the
 * defaults when settings.json cannot be read.
 */
#include "CStore.h"
#include "JsonFile.h"
#include "TextUtil.h"

namespace LinkAgent {

CStore::CStore(std::wstring folder) : m_strFolder(std::move(folder)) {}

std::wstring CStore::Path(const wchar_t* name) const
{
    return JoinPath(m_strFolder, name);
}

std::wstring CStore::ActivityPath(int number) const
{
    return JoinPath(Path(L"activities"), std::to_wstring(number) + L".json");
}

CStoreSettings CStore::Settings() const
{
    CStoreSettings settings;
    Json::Value root;
    if (ReadJsonFile(Path(L"settings.json"), root) != JsonRead::Ok) return settings;
    const int delay = JsonInt(root, "transferDelayMs", 0);
    // A negative delay becomes 0: cast as it stands, -1 would turn into a wait of 4294967295 ms.
    settings.m_nTransferDelayMs = delay > 0 ? static_cast<DWORD>(delay) : 0;
    const Json::Value& fail = root["failAfterBytes"];
    if (fail.isInt64()) settings.m_nFailAfterBytes = fail.asInt64();
    const char* begin = nullptr;
    const char* end = nullptr;
    if (JsonRawString(root, "downloadRoot", begin, end)) settings.m_strDownloadRoot = Expand(begin, end);
    return settings;
}

std::wstring CStore::Expand(const char* begin, const char* end) const
{
    std::wstring text = Utf8ToWide(begin, static_cast<size_t>(end - begin));
    static const std::wstring kToken = L"%STORE%";
    // The search goes on behind the inserted folder, so a folder path that itself contains the
    // token is not expanded again, which would never end.
    for (size_t at = text.find(kToken); at != std::wstring::npos;
         at = text.find(kToken, at + m_strFolder.size())) {
        text.replace(at, kToken.size(), m_strFolder);
    }
    return text;
}

} // namespace LinkAgent
