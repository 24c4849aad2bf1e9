#pragma once
#include "BaseLib/CTString.h"
#include "reader/IChannelProxy.h"

// The folder of the plug-in's own file, without a trailing separator; empty when the system
// cannot tell.
BaseLib::CTString GetModuleFolder();

// LinkAgent.dll in the module folder; empty when the folder is unknown, never a path that
// the system would resolve against the current drive or the search path.
BaseLib::CTString GetChannelLibraryPath();
