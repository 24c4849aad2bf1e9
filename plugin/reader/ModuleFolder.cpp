#include "reader/ModuleFolder.h"
#include "ModulePath.h"
#include "reader/DLL.h"
#include "reader/DllModule.h"

BaseLib::CTString GetModuleFolder()
{
    return BaseLib::CTString(Handles::ModuleFolder(DllModule::Instance().GetModule()).c_str());
}

BaseLib::CTString GetChannelLibraryPath()
{
    return BaseLib::CTString(Handles::ModuleSibling(DllModule::Instance().GetModule(), L"LinkAgent.dll").c_str());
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
