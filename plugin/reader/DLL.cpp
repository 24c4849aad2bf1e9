#include "reader/DLL.h"

namespace {

HMODULE LoadBesideItsDependencies(const wchar_t* path)
{
    HMODULE module = ::LoadLibraryExW(path, nullptr,
                                      LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems without the search flags reject them; the altered search path also looks in
    // the library's folder first.
    if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER)
        module = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

} // namespace

DLL::DLL(const wchar_t* path) : m_dwError(0)
{
    if (!path || !*path) {
        m_dwError = ERROR_INVALID_PARAMETER;
        return;
    }
    m_hModule.Reset(LoadBesideItsDependencies(path));
    if (!m_hModule) m_dwError = ::GetLastError();
}

DLL::~DLL() = default;

FARPROC DLL::GetExport(const char* name)
{
    if (!m_hModule) return nullptr;
    FARPROC proc = ::GetProcAddress(m_hModule.Get(), name);
    if (!proc) m_dwError = ::GetLastError();
    return proc;
}
