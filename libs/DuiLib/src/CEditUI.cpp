/*
 * An edit control that lays a native EDIT child window over its text rectangle and leaves drawing
 * and typing to it. Settings live in members, so they can be made before the window exists;
 * SetManager creates the window once there is a paint window, and later setters pass changes on to
 * it. Changes of position, visibility or enabled state end in UpdateNativeWindow. In the other
 * direction, OnNativeCommand takes the window's notifications and updates focus, text and
 * listeners.
 */
#include <DuiLib/CEditUI.h>
#include <oleacc.h>
#include <DuiLib/CPaintManagerUI.h>
#include "UIInternal.h"
#include "UIParse.h"
#include <vector>

namespace DuiLib {

CEditUI::CEditUI()
{
    m_bMouseEnabled = true;
}

CEditUI::~CEditUI()
{
    // The parent window may already have destroyed its children.
    if (m_hwndEdit && !::IsWindow(m_hwndEdit.Get())) (void)m_hwndEdit.Release();
    // The property holds a pointer to this control and must not outlive it.
    if (m_hwndEdit) ::RemovePropW(m_hwndEdit.Get(), kNativeControlProp);
}

LPCTSTR CEditUI::GetClass() const { return L"EditUI"; }

LPVOID CEditUI::GetInterface(LPCTSTR pstrName)
{
    // The caller gets an untyped pointer, so "Edit" has to be cast back to CEditUI and nothing
    // else.
    if (pstrName && wcscmp(pstrName, L"Edit") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CEditUI::GetControlFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0;
}

CDuiString CEditUI::GetText() const
{
    // Until the window exists m_sText is the text; from then on the window is asked.
    if (!m_hwndEdit) return m_sText;
    int n = ::GetWindowTextLengthW(m_hwndEdit.Get());
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(m_hwndEdit.Get(), buffer.data(), n + 1);
    return CDuiString(buffer.data());
}

void CEditUI::SetText(LPCTSTR pstrText)
{
    // Stored even without a window, because CreateNativeWindow uses it as the initial text.
    m_sText = pstrText;
    if (m_hwndEdit) {
        // Setting the window text makes the edit send EN_CHANGE before the call returns. The flag
        // lets OnNativeCommand ignore it, so text set by code raises no DUI_MSGTYPE_TEXTCHANGED
        // and the accessible event below is raised once.
        m_bSettingText = true;
        ::SetWindowTextW(m_hwndEdit.Get(), m_sText);
        m_bSettingText = false;
    }
    Invalidate();
    NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE);
}

long CEditUI::GetAccessibleRole() const { return ROLE_SYSTEM_TEXT; }
CDuiString CEditUI::GetAccessibleName() const { return GetToolTip(); }
// A password is not given out to accessibility clients; the state reports the field as protected
// instead.
CDuiString CEditUI::GetAccessibleValue() const { return m_bPasswordMode ? CDuiString() : GetText(); }

DWORD CEditUI::GetAccessibleState() const
{
    return CControlUI::GetAccessibleState() | (m_bReadOnly ? STATE_SYSTEM_READONLY : 0) | (m_bPasswordMode ? STATE_SYSTEM_PROTECTED : 0);
}

bool CEditUI::DoDefaultAction()
{
    if (GetAccessibleState() & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)) return false;
    SetFocus();
    return true;
}

void CEditUI::SetMaxChar(UINT uMax)
{
    m_uMaxChar = uMax;
    // Limits what the user can type; SetText can still put in a longer text.
    if (m_hwndEdit) ::SendMessageW(m_hwndEdit.Get(), EM_LIMITTEXT, m_uMaxChar, 0);
}

UINT CEditUI::GetMaxChar() const { return m_uMaxChar; }

void CEditUI::SetReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    if (m_hwndEdit) ::SendMessageW(m_hwndEdit.Get(), EM_SETREADONLY, bReadOnly, 0);
}

bool CEditUI::IsReadOnly() const { return m_bReadOnly; }

void CEditUI::SetPasswordMode(bool bPasswordMode)
{
    m_bPasswordMode = bPasswordMode;
    // A mask character of 0 shows the plain text again. The edit does not redraw by itself after
    // this message, hence the repaint.
    if (m_hwndEdit) {
        ::SendMessageW(m_hwndEdit.Get(), EM_SETPASSWORDCHAR, bPasswordMode ? L'*' : 0, 0);
        ::InvalidateRect(m_hwndEdit.Get(), nullptr, TRUE);
    }
}

bool CEditUI::IsPasswordMode() const { return m_bPasswordMode; }
HWND CEditUI::GetNativeWindow() const { return m_hwndEdit.Get(); }

DWORD CEditUI::GetNativeStyle() const
{
    // WS_VISIBLE is left out on purpose of order: the window starts hidden with no size, and
    // UpdateNativeWindow shows it when there is something to see.
    return WS_CHILD | ES_AUTOHSCROLL | ES_LEFT;
}

void CEditUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CLabelUI::SetManager(pManager, pParent, bInit);
    // Runs after the base class has been given the manager, which CreateNativeWindow reads. An
    // existing window is kept, so a repeated call does not make a second one.
    if (pManager && pManager->GetPaintWindow() && !m_hwndEdit) CreateNativeWindow();
}

void CEditUI::CreateNativeWindow()
{
    HWND hParent = m_pManager->GetPaintWindow();
    // Without clipping, painting the skin would wipe the edit until it repaints itself.
    LONG parentStyle = ::GetWindowLongW(hParent, GWL_STYLE);
    if (!(parentStyle & WS_CLIPCHILDREN)) ::SetWindowLongW(hParent, GWL_STYLE, parentStyle | WS_CLIPCHILDREN);
    DWORD style = GetNativeStyle() | (m_bReadOnly ? ES_READONLY : 0) | (m_bPasswordMode ? ES_PASSWORD : 0);
    m_hwndEdit.Reset(::CreateWindowExW(0, L"EDIT", m_sText, style, 0, 0, 0, 0, hParent, nullptr,
                                       CPaintManagerUI::GetInstance(), nullptr));
    // Without a window the control still works as a label: GetText answers m_sText and PaintText
    // draws it.
    if (!m_hwndEdit) return;
    ::SetPropW(m_hwndEdit.Get(), kNativeControlProp, static_cast<CControlUI*>(this));
    ::SendMessageW(m_hwndEdit.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(m_pManager->GetFont(m_iFont)), FALSE);
    ::SendMessageW(m_hwndEdit.Get(), EM_LIMITTEXT, m_uMaxChar, 0);
    UpdateNativeWindow();
}

void CEditUI::UpdateNativeWindow()
{
    if (!m_hwndEdit) return;
    RECT rc = TextRect();
    // A native window is not clipped by the skin: cut it to what its ancestors show, so an
    // edit scrolled out of a container does not float above the rest.
    RECT rcVisible = rc;
    // One ancestor without overlap leaves the rectangle empty, and it stays empty through the rest
    // of the loop.
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) ::IntersectRect(&rcVisible, &rcVisible, &p->GetPos());
    bool show = IsVisible() && !::IsRectEmpty(&rcVisible);
    ::SetWindowPos(m_hwndEdit.Get(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (show) {
        // The region is relative to the window's own corner: an edit from 90 to 120 in a container
        // ending at 100 keeps rows 0 to 10. When all of it shows, a null region removes an earlier
        // cut.
        bool whole = ::EqualRect(&rcVisible, &rc) != FALSE;
        // The system owns a region given to SetWindowRgn.
        HRGN rgn = whole ? nullptr : ::CreateRectRgn(rcVisible.left - rc.left, rcVisible.top - rc.top, rcVisible.right - rc.left, rcVisible.bottom - rc.top);
        ::SetWindowRgn(m_hwndEdit.Get(), rgn, TRUE);
    }
    ::EnableWindow(m_hwndEdit.Get(), IsEnabled());
}

void CEditUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CLabelUI::SetPos(rc, bNeedInvalidate);
    // Comes after the base call, because it reads the position stored there; the three setters
    // below keep the same order.
    UpdateNativeWindow();
}

void CEditUI::SetVisible(bool bVisible)
{
    CLabelUI::SetVisible(bVisible);
    UpdateNativeWindow();
}

void CEditUI::SetInternVisible(bool bVisible)
{
    CLabelUI::SetInternVisible(bVisible);
    UpdateNativeWindow();
}

void CEditUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    UpdateNativeWindow();
}

void CEditUI::SetFocus()
{
    CLabelUI::SetFocus();
    // Giving the window the focus sends EN_SETFOCUS, which calls the manager's SetFocus and may
    // lead back here. By then the window has the focus, and this test ends the round.
    if (m_hwndEdit && ::GetFocus() != m_hwndEdit.Get()) ::SetFocus(m_hwndEdit.Get());
}

void CEditUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_SETCURSOR) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::OnNativeCommand(UINT uCode)
{
    if (!m_pManager) return;
    switch (uCode) {
    case EN_SETFOCUS:
        // A click goes straight to the native window, so the manager learns of the new focus only
        // from here.
        m_pManager->SetFocus(this);
        break;
    case EN_CHANGE:
        // Only changes made by the user pass. The listener is told last, when m_sText is already
        // up to date.
        if (!m_bSettingText) {
            m_sText = GetText();
            NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE);
            m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
        }
        break;
    default:
        break;
    }
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CEditUI C;
    static const TAttributeSetter<C> table[] = {
        {L"readonly", [](C& c, LPCTSTR v) { c.SetReadOnly(ParseBool(v)); }},
        {L"password", [](C& c, LPCTSTR v) { c.SetPasswordMode(ParseBool(v)); }},
        {L"maxchar", [](C& c, LPCTSTR v) { c.SetMaxChar(static_cast<UINT>(ParseLength(v))); }},
    };
    // The edit's own names are tried first and the rest go to the label. A null name is ignored.
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::PaintText(HDC hDC)
{
    // The native window draws the text.
    if (!m_hwndEdit) CLabelUI::PaintText(hDC);
}

} // namespace DuiLib
