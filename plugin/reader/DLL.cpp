#include "reader/DLL.h"
#include "ModulePath.h"

DLL::DLL(const wchar_t* path) : m_dwError(0)
{
    // Refuses anything but a fully qualified path with ERROR_INVALID_PARAMETER.
    m_hModule = Handles::LoadLibraryBeside(path);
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
