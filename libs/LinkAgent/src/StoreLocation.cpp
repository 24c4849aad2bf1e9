#include "StoreLocation.h"
#include "TextUtil.h"
#include <shlwapi.h>
#include <vector>
#include <windows.h>

namespace LinkAgent {

namespace {

std::wstring ModuleFolder()
{
    HMODULE self = nullptr;
    // Unchanged reference count: this only asks which file holds this code.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LocateStoreFolder), &self)) {
        return {};
    }
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) break;
        path.resize(path.size() * 2);
    }
    std::wstring folder, name;
    return SplitPath(path.data(), folder, name) ? folder : std::wstring();
}

std::wstring EnvironmentValue(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
    value.resize(length < size ? length : 0);
    return value;
}

std::wstring IniStorePath(const std::wstring& moduleFolder)
{
    const std::wstring ini = JoinPath(moduleFolder, L"LinkAgent.ini");
    if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    wchar_t value[1024] = L"";
    GetPrivateProfileStringW(L"Store", L"Path", L"", value, 1024, ini.c_str());
    if (value[0] == L'\0') return {};
    return PathIsRelativeW(value) ? JoinPath(moduleFolder, value) : std::wstring(value);
}

} // namespace

std::wstring LocateStoreFolder()
{
    std::wstring folder = EnvironmentValue(L"LINKAGENT_STORE");
    if (folder.empty()) {
        const std::wstring moduleFolder = ModuleFolder();
        folder = IniStorePath(moduleFolder);
        if (folder.empty()) folder = JoinPath(moduleFolder, L"LinkAgentStore");
    }
    return WithoutTrailingSeparators(folder);
}

} // namespace LinkAgent
