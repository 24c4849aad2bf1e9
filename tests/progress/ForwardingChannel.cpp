// A LinkAgent.dll whose proxy is an object of the test executable. An exception thrown by
// that proxy then unwinds only through frames of the executable, which its own runtime can
// follow; one thrown inside another DLL cannot cross into a caller linked with its own
// static runtime.
#include "reader/IChannelProxy.h"

namespace {
IChannelProxy* g_pProxy = nullptr;
}

extern "C" __declspec(dllexport) void Forwarding_SetProxy(IChannelProxy* proxy)
{
    g_pProxy = proxy;
}

extern "C" __declspec(dllexport) IChannelProxy* GetChannelProxy()
{
    return g_pProxy;
}
