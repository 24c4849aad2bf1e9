#include "Common/CWindowTaskbarIcon.h"
#include "CommonResources.h"

namespace {

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    // Not owned: UNCHANGED_REFCOUNT borrows the handle of the module this code lives in.
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

HICON LoadProductIcon(int metricX, int metricY)
{
    return static_cast<HICON>(::LoadImageW(ThisModule(), MAKEINTRESOURCEW(IDI_PRODUCT), IMAGE_ICON,
                                           ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY),
                                           LR_DEFAULTCOLOR));
}

} // namespace

bool CWindowTaskbarIcon::LoadIcons()
{
    if (!m_hBigIcon) m_hBigIcon.Reset(LoadProductIcon(SM_CXICON, SM_CYICON));
    if (!m_hSmallIcon) m_hSmallIcon.Reset(LoadProductIcon(SM_CXSMICON, SM_CYSMICON));
    return m_hBigIcon && m_hSmallIcon;
}

bool CWindowTaskbarIcon::Initialize(HWND hwnd)
{
    if (!hwnd || !::IsWindow(hwnd) || !LoadIcons()) return false;
    // A tool window never gets a taskbar button; an app window always does.
    LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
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
