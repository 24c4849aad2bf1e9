#pragma once
#include "BaseLib/CTString.h"
#include "reader/IChannelProxy.h"
#include <memory>

class DLL;

// The folder of the plug-in's own file, without a trailing separator.
BaseLib::CTString GetModuleFolder();

// The module folder followed by "\LinkAgent.dll".
BaseLib::CTString GetChannelLibraryPath();

// Loads the channel library beside the plug-in; check IsLoaded() and GetError().
std::unique_ptr<DLL> LoadChannelLibrary();

// The proxy of a loaded channel library, or null (a missing export leaves its error in
// the DLL's error code). Never released: the service owns it.
IChannelProxy* GetChannelProxy(DLL& library);
