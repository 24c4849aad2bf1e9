#pragma once
// The plug-in and the reference service as the client installs them, side by side in the
// benchmark's own folder. The service is the module the plug-in loads: loading it here only
// counts another reference, so the benchmark may call it directly.
#include "ModulePath.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "reader/IChannelProxy.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"
#include <windows.h>
#include <cstdio>

struct PluginBeside {
    PluginLibrary plugin;
    Handles::unique_hmodule channel;
    GetReaderFn getReader = nullptr;
    IChannelProxy* proxy = nullptr;

    // False, with a line on stderr naming the missing library, when either cannot be used.
    bool Load(const wchar_t* pstrBench)
    {
        plugin = PluginLibrary::InFolder(TestUtil::ExeFolder());
        getReader = plugin.GetReaderEntry();
        if (getReader == nullptr) {
            fwprintf(stderr, L"%ls: no Quillbox.dll beside the benchmark\n", pstrBench);
            return false;
        }
        channel = Handles::LoadLibraryBeside((TestUtil::ExeFolder() + L"\\LinkAgent.dll").c_str());
        auto getProxy = channel ? reinterpret_cast<GetChannelProxyFn>(
                                      reinterpret_cast<void*>(::GetProcAddress(channel.Get(), "GetChannelProxy")))
                                : nullptr;
        proxy = getProxy ? getProxy() : nullptr;
        if (proxy == nullptr) {
            fwprintf(stderr, L"%ls: no LinkAgent.dll beside the benchmark\n", pstrBench);
            return false;
        }
        return true;
    }
};
