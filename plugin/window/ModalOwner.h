#pragma once
// The owner of a modal window or box that a control of an activity window shows.
//
// Owned, the modal window stays above the activity window, and its modal loop disables the
// activity window, so nothing there takes input until the answer is in (a row cannot be
// reported while its editor is still open). Once the activity window has started closing
// (CModalOwner::MarkClosing), nothing more of it may appear: every caller asks MayShow and,
// when it answers false, acts as if the user had given up.
#include "DuiLib/UIlib.h"
#include <windows.h>

class CModalOwner {
public:
    // No owner: for a window shown outside any activity window (a tool, a test).
    CModalOwner() = default;
    explicit CModalOwner(HWND hWnd);
    // The window whose controls hold pControl; no owner for a control outside a window.
    explicit CModalOwner(DuiLib::CControlUI* pControl);

    HWND Get() const { return m_hWnd; }
    // False once the owner is closing or gone.
    [[nodiscard]] bool MayShow() const;
    // The message box library's box (SMessageBoxEx), owned; SMB_CLOSED without a box when
    // the owner may show nothing more.
    int MessageBox(LPCTSTR pstrText, UINT nStyle) const;

    // The activity window calls these when it starts closing with modal windows of its own
    // still open, and when its native window goes.
    static void MarkClosing(HWND hWnd);
    static void ForgetClosing(HWND hWnd);

private:
    HWND m_hWnd = nullptr;   // borrowed: the activity window
};
