#pragma once
#include <windows.h>

class CQuillbox;

// What the reader needs of its detail window, so the reader stays free of the UI library.
//
// The reader and its window have separate lifetimes. Closing a window is asynchronous (the
// close request is posted), and the window's final clean-up reports back to its reader
// through CQuillbox::OnWindowFinal. Two cases would let that report reach the wrong reader
// state:
//  - the host's last Release ends the reader while its window is still open: the reader
//    then detaches the window (DetachReader), removes its own registry entry and only then
//    asks the window to close, so the window never calls a destroyed reader;
//  - ShowActivity replaces a still-open window with a new one: the reader detaches the old
//    window and drops the old identifier's registry entry itself before opening the new
//    one, so the old window's clean-up can touch neither the new window's reference nor the
//    entry of the new identifier.
// OnWindowFinal still checks both (the window must be the current one, the entry must be
// this reader's and not shown by its current window) so a late report is harmless.
class IActivityWindow {
public:
    // Shows the window with focus and makes it the foreground and active window.
    virtual void ShowAndActivate() = 0;
    // Posts a close request with the given result code; the window goes away later.
    virtual void RequestClose(UINT code) = 0;
    virtual HWND GetHWND() const = 0;
    // The reader is going away: the window must never touch it again.
    virtual void DetachReader() = 0;

protected:
    // The window deletes itself when its native window is gone.
    ~IActivityWindow() = default;
};

// Defined by the window code: creates the detail window for reader, then its native window
// (caption "信息报送", style 0x10CF0000, extended style 0x02060000), centres, shows and
// foregrounds it. Null when no window could be made.
IActivityWindow* CreateActivityWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId);
