/*
 * Ties C++ objects to native windows: windows of their own class, superclassed controls and
 * existing windows taken over by Subclass. Two static procedures find the object, one through
 * GWLP_USERDATA and one through a window property, and hand it to Dispatch, which calls the
 * virtual HandleMessage. Dispatch counts the handlers on the stack, so that OnFinalMessage, where
 * an object may delete itself, waits until none is running. ShowModal runs a nested message loop
 * whose state is reached through m_pModal and which ends when Dispatch sees WM_NCDESTROY.
 */
#include <DuiLib/CWindowWnd.h>
#include <DuiLib/CPaintManagerUI.h>
#include "UIInternal.h"
#include "WindowClass.h"
#include <oleacc.h>

namespace DuiLib {

namespace {

// Superclassed and subclassed windows keep their object in this property, because the control's
// original procedure may use GWLP_USERDATA itself.
constexpr wchar_t kWindowProp[] = L"DuiLib.Window";

HINSTANCE ClassInstance()
{
    // Without an instance set, the module of the running executable is used.
    HINSTANCE h = CPaintManagerUI::GetInstance();
    return h ? h : ::GetModuleHandleW(nullptr);
}

} // namespace

// One running ShowModal; it lives on that call's stack, so it outlives a window object that
// deletes itself in OnFinalMessage.
struct CWindowWnd::ModalState {
    // The enclosing ShowModal on the same object; Dispatch walks this chain.
    ModalState* pPrev = nullptr;
    HWND hOwner = nullptr;
    // True only if this call did the disabling, so an owner that was already disabled stays that
    // way.
    bool bOwnerDisabled = false;
    // Taken from the wParam of the latest WM_CLOSE; stays 0 if the window goes without one.
    UINT nResult = 0;
    // Set by Dispatch during WM_NCDESTROY. Once it is true, ShowModal must not touch the window
    // object.
    bool bDone = false;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd()
{
    // A window object destroyed before its native window stops receiving its messages.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        ::RemovePropW(m_hWnd, kWindowProp);
    }
}

HWND CWindowWnd::GetHWND() const { return m_hWnd; }
CWindowWnd::operator HWND() const { return m_hWnd; }

LPCTSTR CWindowWnd::GetSuperClassName() const { return nullptr; }
UINT CWindowWnd::GetClassStyle() const { return 0; }

// The classes are registered under the plug-in's instance, which may outlive this library's
// image: a class found with another procedure is registered again.
bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::__WndProc;
    wc.hInstance = ClassInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);   // shared system cursor, never destroyed
    wc.lpszClassName = GetWindowClassName();
    return Handles::RegisterOwnClass(wc);
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) && !::GetClassInfoExW(ClassInstance(), GetSuperClassName(), &wc))
        return false;
    // HandleMessage passes messages on to this original procedure. The other class settings stay
    // as copied, since the control relies on them, for instance on its extra window bytes.
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::__ControlProc;
    wc.hInstance = ClassInstance();
    wc.lpszClassName = GetWindowClassName();
    return Handles::RegisterOwnClass(wc);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc, HMENU hMenu)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy, HMENU hMenu)
{
    if (GetSuperClassName() ? !RegisterSuperclass() : !RegisterWindowClass()) return nullptr;
    // A window that dies while it is being created (WM_CREATE answered -1) gets no final
    // message: until Create answers a window the object is its creator's, and one that
    // deletes itself in OnFinalMessage would otherwise be freed twice.
    ++m_nDispatchDepth;
    HWND h = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               ClassInstance(), this);
    --m_nDispatchDepth;
    // Dispatch sets this when WM_NCDESTROY arrives while the depth is above zero, which the
    // increment above ensures during creation. It is cleared without calling OnFinalMessage, so
    // the caller still owns the object.
    if (m_hWndFinalPending) {
        m_hWndFinalPending = nullptr;
        return nullptr;
    }
    return h;
}

HWND CWindowWnd::Subclass(HWND hWnd)
{
    if (!::IsWindow(hWnd)) return nullptr;
    // The swap returns the previous procedure. Null means it failed, and then neither m_hWnd nor
    // the property has been set.
    m_OldWndProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowWnd::__ControlProc)));
    if (!m_OldWndProc) return nullptr;
    ::SetPropW(hWnd, kWindowProp, this);
    m_bSubclassed = true;
    m_hWnd = hWnd;
    return m_hWnd;
}

void CWindowWnd::Unsubclass()
{
    // Applies only to windows taken over by Subclass; a superclassed window has its procedure from
    // its class. m_hWnd is kept, but the object gets no further messages from the window.
    if (!m_bSubclassed || !::IsWindow(m_hWnd)) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    ::RemovePropW(m_hWnd, kWindowProp);
    m_OldWndProc = nullptr;
    m_bSubclassed = false;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    HWND hWnd = m_hWnd;
    if (!::IsWindow(hWnd)) return static_cast<UINT>(-1);
    ModalState state;
    state.pPrev = m_pModal;
    state.hOwner = ::GetWindow(hWnd, GW_OWNER);
    m_pModal = &state;
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    if (state.hOwner && ::IsWindowEnabled(state.hOwner)) {
        ::EnableWindow(state.hOwner, FALSE);
        state.bOwnerDisabled = true;
    }
    RaiseAccessibleEvent(EVENT_SYSTEM_DIALOGSTART, hWnd, OBJID_WINDOW, CHILDID_SELF);
    MSG msg = {};
    bool bQuit = false;
    while (!state.bDone) {
        // No window filter: the thread's other windows must keep working during the loop, and the
        // WM_NULL that Dispatch posts to end the wait belongs to no window.
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0) {
            bQuit = true;
            break;
        }
        if (r == -1) break;
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Only locals from here on when the window is gone: its object may have deleted itself.
    RaiseAccessibleEvent(EVENT_SYSTEM_DIALOGEND, hWnd, OBJID_WINDOW, CHILDID_SELF);
    // After WM_QUIT or a GetMessage error the window may still exist, so m_pModal must stop
    // pointing into this stack frame. When bDone is set, Dispatch has already reset it and the
    // object may be gone.
    if (!state.bDone) m_pModal = state.pPrev;
    // Usually WM_DESTROY has already given the owner back and cleared the flag; this covers a loop
    // that ended without it.
    if (state.bOwnerDisabled) {
        ::EnableWindow(state.hOwner, TRUE);
        ::SetActiveWindow(state.hOwner);
    }
    // This loop consumed the WM_QUIT, so it is posted again with its exit code for the loop
    // outside.
    if (bQuit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return state.nResult;
}

void CWindowWnd::Close(UINT nRet)
{
    // Posted rather than sent, so the calling handler can return before the window closes.
    // Dispatch picks nRet out of wParam as the modal result.
    if (::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow()
{
    if (!::IsWindow(m_hWnd)) return;
    RECT rcDlg = {};
    ::GetWindowRect(m_hWnd, &rcDlg);
    HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO mi = {sizeof(mi)};
    ::GetMonitorInfoW(::MonitorFromWindow(hOwner ? hOwner : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT rcArea = mi.rcWork;
    RECT rcCenter = rcArea;
    // An owner that is hidden or minimised gives no useful position; the centre of the work area
    // is used then.
    if (hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner)) ::GetWindowRect(hOwner, &rcCenter);
    int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
    int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
    // Left and top are corrected last, so a window larger than the work area keeps its upper left
    // corner in view. For an area from 0 to 800 and a width of 1000, x first becomes -200 and then
    // 0.
    if (x + w > rcArea.right) x = rcArea.right - w;
    if (y + h > rcArea.bottom) y = rcArea.bottom - h;
    if (x < rcArea.left) x = rcArea.left;
    if (y < rcArea.top) y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    // LR_SHARED icons belong to the system and are never destroyed by us.
    HICON big = static_cast<HICON>(::LoadImageW(ClassInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    HICON small = static_cast<HICON>(::LoadImageW(ClassInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (big) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    RECT rc = {};
    if (!::GetClientRect(m_hWnd, &rc)) return;
    // A client rectangle starts at 0,0, so right and bottom are its width and height; -1 keeps the
    // current value. The frame and menu are added afterwards.
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)), ::GetMenu(m_hWnd) != nullptr,
                         static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is required for a saved procedure, because the value may be a special handle
    // instead of a callable address.
    return m_OldWndProc ? ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam)
                        : ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::Dispatch(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A window has no object yet for messages that precede WM_NCCREATE, such as WM_GETMINMAXINFO,
    // and none after the link is removed.
    if (!pThis) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // Stored before the handler runs, so it is set even if the handler keeps the window open; a
    // later WM_CLOSE overwrites it.
    if (uMsg == WM_CLOSE && pThis->m_pModal) pThis->m_pModal->nResult = static_cast<UINT>(wParam);
    if (uMsg == WM_DESTROY) {
        // Give the owner back before the window goes, so activation returns to it.
        for (ModalState* s = pThis->m_pModal; s; s = s->pPrev) {
            if (s->bOwnerDisabled) {
                ::EnableWindow(s->hOwner, TRUE);
                s->bOwnerDisabled = false;
                ::SetActiveWindow(s->hOwner);
            }
        }
    }
    if (uMsg == WM_NCDESTROY) {
        LRESULT lRes = 0;
        try {
            // The last message is handled while m_hWnd and the stored pointer are still valid;
            // both are cut afterwards. This branch does not raise the depth, so a depth above zero
            // further down means an outer handler, or Create, is still active.
            lRes = pThis->HandleMessage(uMsg, wParam, lParam);
        } catch (...) {
            ::OutputDebugStringW(L"DuiLib: exception in WM_NCDESTROY\n");
        }
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        ::RemovePropW(hWnd, kWindowProp);
        // All nested modal calls on this object end together, and m_pModal is reset here because
        // their loops may no longer touch the object.
        for (ModalState* s = pThis->m_pModal; s; s = s->pPrev) s->bDone = true;
        pThis->m_pModal = nullptr;
        pThis->m_hWnd = nullptr;
        pThis->m_bSubclassed = false;
        ::PostMessageW(nullptr, WM_NULL, 0, 0); // wakes a modal loop waiting in GetMessage
        // Destroyed from inside one of its own handlers: the object (which may delete itself
        // in OnFinalMessage) must outlive the handlers still on the stack.
        if (pThis->m_nDispatchDepth > 0) pThis->m_hWndFinalPending = hWnd;
        else pThis->OnFinalMessage(hWnd);
        // The object may have been deleted by OnFinalMessage, so only locals are used.
        return lRes;
    }
    LRESULT lRes = 0;
    ++pThis->m_nDispatchDepth;
    try {
        lRes = pThis->HandleMessage(uMsg, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's window procedure call.
        ::OutputDebugStringW(L"DuiLib: exception in a window message handler\n");
        // The handler may have destroyed the window before it threw, in which case there is
        // nothing left for the default procedure.
        lRes = ::IsWindow(hWnd) ? ::DefWindowProcW(hWnd, uMsg, wParam, lParam) : 0;
    }
    // Only the outermost handler delivers a postponed final message. The pending handle is cleared
    // before the call, since the object may not exist after it.
    if (--pThis->m_nDispatchDepth == 0 && pThis->m_hWndFinalPending) {
        HWND hFinal = pThis->m_hWndFinalPending;
        pThis->m_hWndFinalPending = nullptr;
        pThis->OnFinalMessage(hFinal);
    }
    return lRes;
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    // WM_NCCREATE carries the object pointer that Create gave to CreateWindowExW. Storing it here
    // lets the messages that follow during creation, WM_CREATE among them, reach an object whose
    // m_hWnd is already set.
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
        if (pThis) {
            pThis->m_hWnd = hWnd;
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        }
    } else {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    return Dispatch(pThis, hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    // This path serves superclassed windows made by Create. A window taken over by Subclass is
    // past WM_NCCREATE and had its property set there.
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
        if (pThis) {
            pThis->m_hWnd = hWnd;
            ::SetPropW(hWnd, kWindowProp, pThis);
        }
    } else {
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kWindowProp));
    }
    if (!pThis) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return Dispatch(pThis, hWnd, uMsg, wParam, lParam);
}

} // namespace DuiLib
