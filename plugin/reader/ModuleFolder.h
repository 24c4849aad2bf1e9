#pragma once
#include "BaseLib/CTString.h"
#include "reader/IChannelProxy.h"
#include <memory>

class DLL;

// The folder of the plug-in's own file, without a trailing separator; empty when the system
// cannot tell.
BaseLib::CTString GetModuleFolder();

// LinkAgent.dll in the module folder; empty when the folder is unknown, never a path that
// the system would resolve against the current drive or the search path.
BaseLib::CTString GetChannelLibraryPath();

// Loads the channel library beside the plug-in; check IsLoaded() and GetError().
std::unique_ptr<DLL> LoadChannelLibrary();

// The proxy of a loaded channel library, or null (a missing export leaves its error in
// the DLL's error code). Never released: the service owns it.
IChannelProxy* GetChannelProxy(DLL& library);
