/*
 * Picks the store folder from three places in falling priority; an empty answer from one passes
 * the search to the next. The chosen folder is neither created nor checked here.
 */
#include "StoreLocation.h"
#include "TextUtil.h"
#include "ModulePath.h"
#include <shlwapi.h>
#include <vector>
#include <windows.h>

namespace LinkAgent {

namespace {

std::wstring EnvironmentValue(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
    // The first call counts the terminating zero and the second does not: "D:\S" gives 5, then 4.
    // A length of size or more means the variable grew in between, and the result is empty.
    value.resize(length < size ? length : 0);
    return value;
}

std::wstring IniStorePath(const std::wstring& moduleFolder)
{
    const std::wstring ini = JoinPath(moduleFolder, L"LinkAgent.ini");
    if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    wchar_t value[1024] = L"";
    // The ini file is named by its full path; Windows would look for a bare name in its own
    // folder.
    GetPrivateProfileStringW(L"Store", L"Path", L"", value, 1024, ini.c_str());
    if (value[0] == L'\0') return {};
    return PathIsRelativeW(value) ? JoinPath(moduleFolder, value) : std::wstring(value);
}

} // namespace

std::wstring LocateStoreFolder()
{
    std::wstring folder = EnvironmentValue(L"LINKAGENT_STORE");
    if (folder.empty()) {
        const HMODULE self = Handles::ModuleOf(reinterpret_cast<const void*>(&LocateStoreFolder));
        const std::wstring moduleFolder = Handles::ModuleFolder(self);
        folder = IniStorePath(moduleFolder);
        if (folder.empty()) folder = JoinPath(moduleFolder, L"LinkAgentStore");
    }
    return WithoutTrailingSeparators(folder);
}

} // namespace LinkAgent
