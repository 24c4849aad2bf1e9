#include "reader/ModuleFolder.h"
#include "reader/DLL.h"
#include "reader/DllModule.h"
#include <shlwapi.h>

BaseLib::CTString GetModuleFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(DllModule::Instance().GetModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return BaseLib::CTString();
    ::PathRemoveFileSpecW(path);
    return BaseLib::CTString(path);
}

BaseLib::CTString GetChannelLibraryPath()
{
    BaseLib::CTString path = GetModuleFolder();
    path += L"\\LinkAgent.dll";
    return path;
}

std::unique_ptr<DLL> LoadChannelLibrary()
{
    return std::make_unique<DLL>(GetChannelLibraryPath());
}

IChannelProxy* GetChannelProxy(DLL& library)
{
    auto getProxy = reinterpret_cast<GetChannelProxyFn>(
        reinterpret_cast<void*>(library.GetExport("GetChannelProxy")));
    if (!getProxy) return nullptr;
    return getProxy();
}
