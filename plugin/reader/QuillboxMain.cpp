#include "reader/CQuillbox.h"
#include "reader/DllModule.h"
#include <new>
#include <windows.h>
#if QUILL_HAVE_DUILIB
#include "DuiLib/UIlib.h"
#endif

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
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) {
        DllModule::Instance().SetModule(instance);
#if QUILL_HAVE_DUILIB
        DuiLib::CPaintManagerUI::SetInstance(instance);
        DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath() + L"Skin");
#else
        // FIXME: hand the module to DuiLib (SetInstance, resource path "<folder>\Skin") once
        // libs/DuiLib builds a DuiLib target.
#endif
    }
    return TRUE;
}
