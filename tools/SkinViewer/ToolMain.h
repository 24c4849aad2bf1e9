#pragma once
// What the viewers' entry points share: full paths of their arguments, the picture of a
// window, and the run itself inside a COM apartment (WIC writes the pictures) with nothing
// escaping as an exception.
#include "DuiLib/UIlib.h"
#include "TopDownDib.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include <cstdio>
#include <functional>
#include <string>
#include <windows.h>

namespace ToolMain {

// The rc part of the manager's window painted into a new bitmap; empty when none can be made.
inline Handles::unique_hbitmap PaintToBitmap(DuiLib::CPaintManagerUI& manager, const RECT& rc)
{
    void* pBits = nullptr;
    Handles::unique_hdc dc(::CreateCompatibleDC(nullptr));
    Handles::unique_hbitmap bitmap = Handles::CreateTopDownDib(rc.right, rc.bottom, &pBits);
    if (!dc || !bitmap) return Handles::unique_hbitmap();
    Handles::select_object select(dc.Get(), bitmap.Get());
    manager.PaintTo(dc.Get(), rc);
    return bitmap;
}

// run's exit code; 1 after an unexpected failure, 2 when COM does not start.
inline int Run(const wchar_t* pstrTool, const std::function<int()>& run)
{
    Handles::com_apartment apartment;
    if (!apartment.Usable()) {
        fwprintf(stderr, L"%ls: COM could not start\n", pstrTool);
        return 2;
    }
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    try {
        return run();
    } catch (...) {
        fwprintf(stderr, L"%ls: unexpected failure\n", pstrTool);
        return 1;
    }
}

} // namespace ToolMain
