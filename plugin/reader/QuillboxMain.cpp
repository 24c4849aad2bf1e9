#include "reader/CQuillbox.h"
#include "reader/DllModule.h"
#include "DuiLib/UIlib.h"
#include <new>
#include <windows.h>

extern "C" __declspec(dllexport) IReader* GetReader()
{
    try {
        return new (std::nothrow) CQuillbox();
    } catch (...) {
        return nullptr;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Once per process: a thread attach would hand over the same handle, but rewriting
    // DuiLib's resource path from a starting worker races with the UI thread reading it.
    if (reason == DLL_PROCESS_ATTACH) {
        DllModule::Instance().SetModule(instance);
        DuiLib::CPaintManagerUI::SetInstance(instance);
        DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath() + L"Skin");
    }
    return TRUE;
}
