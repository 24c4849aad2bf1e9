/*
 * Runs one box on the calling thread and turns exceptions into 0, the same value as a failed
 * creation.
 */
#include "MsgBox/SMessageBoxEx.h"

#include "BaseLib/CLog.h"
#include "MessageBoxWindow.h"

extern "C" MSGBOX_API int SMessageBoxEx(const wchar_t* text, UINT style, HWND owner, int lastArg)
{
    try {
        MessageBoxWindow box(text, style, owner);
        return box.Run();
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"SMessageBoxEx", __LINE__, L"%s", L"message box failed");
        return 0;
    }
}
