#pragma once
#include "reader/IChannelProxy.h"
#include <windows.h>
#include <memory>

class DLL;

// One reference to the channel library and the proxy it answered. Copies share the
// reference; the library stays loaded until the last copy is gone, so whoever holds one may
// keep records the service created. Whoever needs its own reference (a row that must see a
// library gone since the window loaded it) calls Load again.
class ChannelRef {
public:
    // No library and no proxy.
    ChannelRef() = default;

    // The channel library beside the plug-in, or the one at pstrPath, and its proxy. A failed
    // load or a missing export leaves its system error in GetError().
    static ChannelRef Load(const wchar_t* pstrPath = nullptr);

    bool IsLoaded() const;
    // Loaded, and the proxy export was found (it may still have answered no proxy).
    bool HasProxyExport() const { return IsLoaded() && GetError() == 0; }
    // 0, or the system error of the failed load or of the missing export.
    DWORD GetError() const;
    HMODULE GetModule() const;
    // Null without a library, an export or an answer. Never released: the service owns it.
    IChannelProxy* GetProxy() const { return m_pProxy; }

private:
    std::shared_ptr<DLL> m_pLibrary;
    IChannelProxy* m_pProxy = nullptr;
};
