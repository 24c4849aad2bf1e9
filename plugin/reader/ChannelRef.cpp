/*
 * Loads the channel library, calls its GetChannelProxy export and answers state queries from the
 * shared DLL object.
 */
#include "reader/ChannelRef.h"
#include "reader/DLL.h"
#include "reader/ModuleFolder.h"

ChannelRef ChannelRef::Load(const wchar_t* pstrPath)
{
    ChannelRef channel;
    if (pstrPath != nullptr) channel.m_pLibrary = std::make_shared<DLL>(pstrPath);
    else channel.m_pLibrary = std::make_shared<DLL>(GetChannelLibraryPath());
    // The returned reference keeps the failed library object, so GetError can still tell why the
    // load failed.
    if (!channel.m_pLibrary->IsLoaded()) return channel;
    auto getProxy = reinterpret_cast<GetChannelProxyFn>(
        reinterpret_cast<void*>(channel.m_pLibrary->GetExport("GetChannelProxy")));
    if (getProxy) channel.m_pProxy = getProxy();
    return channel;
}

bool ChannelRef::IsLoaded() const
{
    return m_pLibrary && m_pLibrary->IsLoaded();
}

DWORD ChannelRef::GetError() const
{
    return m_pLibrary ? m_pLibrary->GetError() : 0;
}

HMODULE ChannelRef::GetModule() const
{
    return m_pLibrary ? m_pLibrary->GetHandle() : nullptr;
}
