/*
 * Gives a window its large and small icons and the extended style that puts it on the taskbar.
 * Initialize checks the window, has LoadIcons fill the icon members, then changes the style and
 * sends both icons.
 */
#include "Common/CWindowTaskbarIcon.h"
#include "CommonResources.h"
#include "ModulePath.h"

namespace {

HICON LoadProductIcon(int metricX, int metricY)
{
    // The address of this function picks the module whose resources are searched, so the icon must
    // be linked into the same binary.
    const HMODULE self = Handles::ModuleOf(reinterpret_cast<const void*>(&LoadProductIcon));
    return static_cast<HICON>(::LoadImageW(self, MAKEINTRESOURCEW(IDI_PRODUCT), IMAGE_ICON,
                                           ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY),
                                           LR_DEFAULTCOLOR));
}

} // namespace

bool CWindowTaskbarIcon::LoadIcons()
{
    // An icon already held is kept, so a repeated call loads only what is missing.
    if (!m_hBigIcon) m_hBigIcon.Reset(LoadProductIcon(SM_CXICON, SM_CYICON));
    if (!m_hSmallIcon) m_hSmallIcon.Reset(LoadProductIcon(SM_CXSMICON, SM_CYSMICON));
    return m_hBigIcon && m_hSmallIcon;
}

bool CWindowTaskbarIcon::Initialize(HWND hwnd)
{
    if (!hwnd || !::IsWindow(hwnd) || !LoadIcons()) return false;
    // A tool window never gets a taskbar button; an app window always does.
    LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    // For example 0x88 (tool window, topmost) becomes 0x40008.
    LONG_PTR wanted = (exStyle & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW;
    if (wanted != exStyle) {
        ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, wanted);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hBigIcon.Get()));
    ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon.Get()));
    return true;
}
