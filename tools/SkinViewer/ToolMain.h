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

// Writes text whole to the standard output or error (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE):
// as wide characters to a console, as UTF-8 to a file or a pipe. The C library's wide output
// converts to the console's code page and stops at the first character it cannot convert,
// so a Chinese message lost everything from its first Chinese character on.
inline void Print(DWORD stream, const std::wstring& text)
{
    // The process's own standard handle: borrowed, never closed.
    HANDLE out = ::GetStdHandle(stream);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(out, &mode)) {
        ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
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
