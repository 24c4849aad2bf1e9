#pragma once
// The client's message box: a modal box in the product's look.
#include <windows.h>

#ifdef MSGBOX_BUILD
#define MSGBOX_API __declspec(dllexport)
#else
#define MSGBOX_API __declspec(dllimport)
#endif

// Window class of the box. Tests find an open box by it (FindWindowW, or EnumThreadWindows
// for the enabled one when boxes are nested) and answer it by posting BM_CLICK to the button
// whose control id is the wanted result.
#define SMESSAGEBOX_CLASS L"QuillboxMessageBox"
// The box's window carries its text as this window property (a const wchar_t* into the box,
// valid while it is open), so tests and tools in the same process can read what it says.
#define SMESSAGEBOX_TEXT_PROP L"QuillboxMessageBoxText"

// Styles: a notice ("提示") with OK, an error ("错误") with OK, a question ("确认") with Yes
// and No. Other values show a notice.
#define SMB_NOTICE 0x00u
#define SMB_QUESTION 0x02u
#define SMB_ERROR 0x20u

// Results, which are also the control ids of the buttons ("确定", "是", "否").
// Enter presses the default button (OK, or Yes); Esc answers No to a question and OK to a
// notice or an error. Closing the box any other way (its close command, Alt+F4, WM_CLOSE,
// destroying it, a WM_QUIT arriving while it is open) gives SMB_CLOSED.
#define SMB_OK 1
#define SMB_CLOSED 2
#define SMB_YES 8
#define SMB_NO 9

// Shows text and waits for the answer. With an owner, the owner is disabled while the box is
// open; without one, every enabled top-level window of the calling thread is. lastArg is
// reserved (callers pass 1). A WM_QUIT that ends the box is posted again for the caller's loop.
// A text too long for the box scrolls; beyond 4,096 characters it is cut, with an ellipsis.
// 0 when the box could not be shown.
extern "C" MSGBOX_API int SMessageBoxEx(const wchar_t* text, UINT style, HWND owner, int lastArg);
