#pragma once
#include <string>

namespace LinkAgent {

// The store folder, without a trailing separator: the environment variable LINKAGENT_STORE
// when set, else the Path of section [Store] in LinkAgent.ini beside this library (relative
// to that folder when not absolute), else the folder LinkAgentStore beside this library.
std::wstring LocateStoreFolder();

} // namespace LinkAgent
