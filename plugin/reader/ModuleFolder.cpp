/*
 * Derives the plug-in's folder and the path of LinkAgent.dll from the module handle that DllMain
 * stores in DllModule.
 */
#include "reader/ModuleFolder.h"
#include "ModulePath.h"
#include "reader/DllModule.h"

BaseLib::CTString GetModuleFolder()
{
    return BaseLib::CTString(Handles::ModuleFolder(DllModule::Instance().GetModule()).c_str());
}

BaseLib::CTString GetChannelLibraryPath()
{
    return BaseLib::CTString(Handles::ModuleSibling(DllModule::Instance().GetModule(), L"LinkAgent.dll").c_str());
}
