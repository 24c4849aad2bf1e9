/*
 * A base for windows whose controls are built from a skin file and run by a CPaintManagerUI.
 * HandleMessage offers a message to the specific handlers, then HandleCustomMessage, then the
 * paint manager and at last CWindowWnd, stopping at the first that takes it. OnCreate binds the
 * manager, builds the control tree and registers this object for notifications and key filtering;
 * OnFinalMessage takes the registrations back. A skin with a caption rectangle makes the window
 * frameless, and the non-client handlers then replace the system frame.
 */
#include <DuiLib/WindowImplBase.h>
#include <DuiLib/CDialogBuilder.h>
#include <windowsx.h>

namespace DuiLib {

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

CPaintManagerUI& WindowImplBase::GetPaintManager() { return m_PaintManager; }
UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

void WindowImplBase::OnFinalMessage(HWND)
{
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
}

void WindowImplBase::InitWindow() {}

CControlUI* WindowImplBase::CreateControl(LPCTSTR) { return nullptr; }

void WindowImplBase::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
    else NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg)
{
    if (!msg.pSender) return;
    CDuiString name = msg.pSender->GetName();
    // These names are a contract with the skin. The size commands go through WM_SYSCOMMAND so that
    // OnSysCommand can swap the maximise and restore buttons.
    if (name == L"closebtn") Close();
    else if (name == L"minbtn") SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == L"maxbtn") SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == L"restorebtn") SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // A key that is not used here is reported as unhandled and continues on its normal way.
        bHandled = ResponseDefaultKeyEvent(wParam) != 0;
        return 0;
    }
    return 0;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam)
{
    if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return TRUE;
    }
    if (wParam == VK_RETURN) {
        CControlUI* focus = m_PaintManager.GetFocus();
        // What a click does, so handlers that watch the button's own events see it too.
        if (focus && focus->GetInterface(L"Button") && focus->IsEnabled()) return focus->DoDefaultAction() ? TRUE : FALSE;
    }
    return FALSE;
}

bool WindowImplBase::IsFrameless() const
{
    RECT rc = m_PaintManager.GetCaptionRect();
    // One non-zero edge is enough to count as a caption.
    return rc.left != 0 || rc.top != 0 || rc.right != 0 || rc.bottom != 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_PaintManager.Init(m_hWnd);
    m_PaintManager.AddPreMessageFilter(this);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + GetSkinFolder());
    CDialogBuilder builder;
    CDuiString skin = GetSkinFile();
    CControlUI* pRoot = builder.Create(skin.GetData(), nullptr, this, &m_PaintManager);
    if (!pRoot) {
        ::OutputDebugStringW((L"DuiLib: " + builder.GetLastErrorMessage() + L"\n").GetData());
        return -1; // the window is not created
    }
    m_PaintManager.AttachDialog(pRoot);
    m_PaintManager.AddNotifier(this);
    // The caption rectangle is known only after the skin has loaded. SWP_FRAMECHANGED makes
    // Windows send WM_NCCALCSIZE again, so the client area grows over the removed frame.
    if (IsFrameless()) {
        LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Runs last, when the control tree is attached and an override can look up its controls.
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // The message travels on; if nothing else takes it, the default procedure destroys the window.
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (!IsFrameless() || ::IsIconic(m_hWnd)) {
        bHandled = FALSE;
        return 0;
    }
    // Answering here keeps the default procedure from drawing a standard title bar. TRUE lets a
    // deactivation proceed; on activation Windows ignores the result.
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (!IsFrameless()) {
        bHandled = FALSE;
        return 0;
    }
    // The whole window is client area; a maximised one is kept to the monitor's work area.
    if (wParam && ::IsZoomed(m_hWnd)) {
        auto* params = reinterpret_cast<LPNCCALCSIZE_PARAMS>(lParam);
        MONITORINFO mi = {sizeof(mi)};
        if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) params->rgrc[0] = mi.rcWork;
    }
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Claiming the message without drawing suppresses the standard frame.
    if (!IsFrameless()) bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
{
    if (!IsFrameless()) {
        bHandled = FALSE;
        return 0;
    }
    // These macros keep the sign, which matters on monitors left of or above the primary one,
    // where coordinates are negative.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rcClient = {};
    ::GetClientRect(m_hWnd, &rcClient);
    // A maximised window offers no sizing edges.
    if (!::IsZoomed(m_hWnd)) {
        RECT box = m_PaintManager.GetSizeBox();
        bool top = pt.y < rcClient.top + box.top, bottom = pt.y >= rcClient.bottom - box.bottom;
        bool left = pt.x < rcClient.left + box.left, right = pt.x >= rcClient.right - box.right;
        // Corners win over plain edges: with a size box of 4 on each side, the point 2,2 gives
        // HTTOPLEFT.
        if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    RECT cap = m_PaintManager.GetCaptionRect();
    // The caption's left, top and right are insets from the client edges, but bottom is measured
    // from the client top. In a client 800 wide, {0, 0, 0, 32} covers 0,0 to 800,32.
    RECT rcCaption = {rcClient.left + cap.left, rcClient.top + cap.top, rcClient.right - cap.right, rcClient.top + cap.bottom};
    if (::PtInRect(&rcCaption, pt)) {
        // Controls that react to the mouse stay clickable inside the caption.
        CControlUI* pControl = m_PaintManager.FindControl(pt);
        // HTCAPTION lets Windows drag the window from empty space and passive controls. Scroll
        // bars are recognised by their interface, whatever their flags say.
        if (!pControl || !(pControl->GetControlFlags() & (UIFLAG_TABSTOP | UIFLAG_SETCURSOR)) )
            if (!pControl || !pControl->GetInterface(L"ScrollBar")) return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
{
    auto* mmi = reinterpret_cast<LPMINMAXINFO>(lParam);
    MONITORINFO mi = {sizeof(mi)};
    if (IsFrameless() && ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        // The maximised position is relative to the monitor, not the desktop: a taskbar 40 pixels
        // wide on the left gives x = 40 on whichever monitor it is.
        mmi->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
        mmi->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
        mmi->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
        mmi->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
    }
    SIZE minInfo = m_PaintManager.GetMinInfo(), maxInfo = m_PaintManager.GetMaxInfo();
    // A limit of zero or less leaves the system's value in place.
    if (minInfo.cx > 0) mmi->ptMinTrackSize.x = m_PaintManager.ScaleValue(minInfo.cx);
    if (minInfo.cy > 0) mmi->ptMinTrackSize.y = m_PaintManager.ScaleValue(minInfo.cy);
    if (maxInfo.cx > 0) mmi->ptMaxTrackSize.x = m_PaintManager.ScaleValue(maxInfo.cx);
    if (maxInfo.cy > 0) mmi->ptMaxTrackSize.y = m_PaintManager.ScaleValue(maxInfo.cy);
    bHandled = TRUE;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (wParam == SC_CLOSE) {
        bHandled = TRUE;
        // WM_CLOSE is sent synchronously and may destroy the window, so nothing follows it but the
        // return.
        SendMessage(WM_CLOSE);
        return 0;
    }
    // Comparing the state before and after, instead of testing wParam, also catches a double click
    // on the caption, whose command carries extra low bits.
    bool wasZoomed = ::IsZoomed(m_hWnd) != FALSE;
    LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
    if (zoomed != wasZoomed) {
        if (CControlUI* maxBtn = m_PaintManager.FindControl(L"maxbtn")) maxBtn->SetVisible(!zoomed);
        if (CControlUI* restoreBtn = m_PaintManager.FindControl(L"restorebtn")) restoreBtn->SetVisible(zoomed);
    }
    return lRes;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    // The specific handlers start with the flag set and must clear it to pass a message on;
    // HandleCustomMessage starts with it cleared and must set it to claim one.
    BOOL bHandled = TRUE;
    switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCACTIVATE: lRes = OnNcActivate(uMsg, wParam, lParam, bHandled); break;
    case WM_NCCALCSIZE: lRes = OnNcCalcSize(uMsg, wParam, lParam, bHandled); break;
    case WM_NCPAINT: lRes = OnNcPaint(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
    }
    if (bHandled) return lRes;
    // An override that handles nothing leaves the flag as it found it.
    bHandled = FALSE;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace DuiLib
