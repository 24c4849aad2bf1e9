/*
 * Turns mouse and keyboard events into a push button's state, its click notification and its
 * state-dependent drawing. DoEvent maintains m_uButtonState, which PaintText and PaintStatusImage
 * read to choose a colour and an image. A mouse press captures the button, and a release inside it
 * goes through Activate, which sends the click. Keys take another way, through DoDefaultAction and
 * PerformClick.
 */
#include <DuiLib/CButtonUI.h>
#include <oleacc.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"

namespace DuiLib {

CButtonUI::CButtonUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

LPVOID CButtonUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Button") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const
{
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate()
{
    // The base class decides whether activation is allowed; if it refuses, no click is sent.
    // Without a manager the result is still true, though nobody is notified.
    if (!CLabelUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

long CButtonUI::GetAccessibleRole() const { return ROLE_SYSTEM_PUSHBUTTON; }

DWORD CButtonUI::GetAccessibleState() const
{
    // A button's text is not read-only text.
    return CControlUI::GetAccessibleState() | ((m_uButtonState & UISTATE_PUSHED) ? STATE_SYSTEM_PRESSED : 0);
}

CDuiString CButtonUI::GetDefaultAction() const { return CDuiString(L"按下"); }
bool CButtonUI::DoDefaultAction() { return PerformClick(); }

void CButtonUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    // Drops hot, pushed and captured together. Otherwise a button disabled in the middle of a
    // press would still count as captured, and the release would reach Activate.
    if (!bEnable) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    // Repaints only when the bits really change, so a stream of mouse moves does not cause
    // constant drawing.
    auto setState = [this](UINT state) {
        if (state != m_uButtonState) {
            m_uButtonState = state;
            Invalidate();
        }
    };
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        CLabelUI::DoEvent(event);
        return;
    case UIEVENT_KEYDOWN:
        if (IsKeyboardEnabled() && IsEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) DoDefaultAction();
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // UISTATE_CAPTURED remembers that the press began here, UISTATE_PUSHED only that the
        // pointer is inside now. The second press of a quick pair arrives as a double click and
        // must count as well.
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) setState(m_uButtonState | UISTATE_PUSHED | UISTATE_CAPTURED);
        return;
    case UIEVENT_MOUSEMOVE:
        // Dragging out lifts the button and dragging back presses it again, while the capture
        // stays: 0x58 (hot, pushed, captured) becomes 0x48 outside and 0x58 on return.
        if (m_uButtonState & UISTATE_CAPTURED) {
            UINT s = m_uButtonState;
            if (::PtInRect(&m_rcItem, event.ptMouse)) s |= UISTATE_PUSHED;
            else s &= ~UISTATE_PUSHED;
            setState(s);
        }
        return;
    case UIEVENT_BUTTONUP: {
        // Read before the next line clears the bits. They are cleared before Activate, so the
        // click's receivers already see a released button.
        bool pressed = (m_uButtonState & UISTATE_CAPTURED) != 0;
        setState(m_uButtonState & ~(UISTATE_PUSHED | UISTATE_CAPTURED));
        if (pressed && ::PtInRect(&m_rcItem, event.ptMouse)) Activate();
        return;
    }
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) setState(m_uButtonState | UISTATE_HOT);
        return;
    case UIEVENT_MOUSELEAVE:
        // Leaving also ends the capture, so a release after this event no longer clicks, even if
        // the pointer has come back.
        setState(m_uButtonState & ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED));
        return;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

LPCTSTR CButtonUI::GetNormalImage() const { return m_sNormalImage; }
void CButtonUI::SetNormalImage(LPCTSTR p) { m_sNormalImage = p; Invalidate(); }
LPCTSTR CButtonUI::GetHotImage() const { return m_sHotImage; }
void CButtonUI::SetHotImage(LPCTSTR p) { m_sHotImage = p; Invalidate(); }
LPCTSTR CButtonUI::GetPushedImage() const { return m_sPushedImage; }
void CButtonUI::SetPushedImage(LPCTSTR p) { m_sPushedImage = p; Invalidate(); }
LPCTSTR CButtonUI::GetFocusedImage() const { return m_sFocusedImage; }
void CButtonUI::SetFocusedImage(LPCTSTR p) { m_sFocusedImage = p; Invalidate(); }
LPCTSTR CButtonUI::GetDisabledImage() const { return m_sDisabledImage; }
void CButtonUI::SetDisabledImage(LPCTSTR p) { m_sDisabledImage = p; Invalidate(); }
void CButtonUI::SetHotTextColor(DWORD dw) { m_dwHotTextColor = dw; }
DWORD CButtonUI::GetHotTextColor() const { return m_dwHotTextColor; }
void CButtonUI::SetPushedTextColor(DWORD dw) { m_dwPushedTextColor = dw; }
DWORD CButtonUI::GetPushedTextColor() const { return m_dwPushedTextColor; }
void CButtonUI::SetFocusedTextColor(DWORD dw) { m_dwFocusedTextColor = dw; }
DWORD CButtonUI::GetFocusedTextColor() const { return m_dwFocusedTextColor; }
void CButtonUI::SetHotBkColor(DWORD dw) { m_dwHotBkColor = dw; }
DWORD CButtonUI::GetHotBkColor() const { return m_dwHotBkColor; }
UINT CButtonUI::GetButtonState() const { return m_uButtonState; }

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CButtonUI C;
    static const TAttributeSetter<C> table[] = {
        {L"normalimage", [](C& c, LPCTSTR v) { c.SetNormalImage(v); }},
        {L"hotimage", [](C& c, LPCTSTR v) { c.SetHotImage(v); }},
        {L"pushedimage", [](C& c, LPCTSTR v) { c.SetPushedImage(v); }},
        {L"focusedimage", [](C& c, LPCTSTR v) { c.SetFocusedImage(v); }},
        {L"disabledimage", [](C& c, LPCTSTR v) { c.SetDisabledImage(v); }},
        {L"hottextcolor", [](C& c, LPCTSTR v) { c.SetHotTextColor(ParseColor(v)); }},
        {L"pushedtextcolor", [](C& c, LPCTSTR v) { c.SetPushedTextColor(ParseColor(v)); }},
        {L"focusedtextcolor", [](C& c, LPCTSTR v) { c.SetFocusedTextColor(ParseColor(v)); }},
        {L"hotbkcolor", [](C& c, LPCTSTR v) { c.SetHotBkColor(ParseColor(v)); }},
    };
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintText(HDC hDC)
{
    // A colour of 0 means "not set", here replaced by opaque black. Below, a state without its own
    // colour falls through to the next test: a button that is pushed and hot, with only a hot
    // colour set, is drawn in the hot colour.
    DWORD color = m_dwTextColor ? m_dwTextColor : 0xFF000000;
    if (!IsEnabled()) {
        if (GetDisabledTextColor()) color = GetDisabledTextColor();
    } else if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) {
        color = m_dwPushedTextColor;
    } else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) {
        color = m_dwHotTextColor;
    } else if (IsFocused() && m_dwFocusedTextColor) {
        color = m_dwFocusedTextColor;
    }
    DrawLabelText(hDC, color);
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
    // The most specific state image that exists, falling back to the normal image.
    const CDuiString* candidates[] = {nullptr, nullptr, &m_sNormalImage};
    // Empty slots stay null and are skipped below. A pushed button tries the pushed, the hot and
    // then the normal image, so with no pushed image the hot one is drawn. An image that DrawImage
    // fails to draw also gives way to the next.
    if (!IsEnabled()) candidates[0] = &m_sDisabledImage;
    else if (m_uButtonState & UISTATE_PUSHED) { candidates[0] = &m_sPushedImage; candidates[1] = &m_sHotImage; }
    else if (m_uButtonState & UISTATE_HOT) candidates[0] = &m_sHotImage;
    else if (IsFocused()) candidates[0] = &m_sFocusedImage;
    for (const CDuiString* img : candidates) {
        if (img && !img->IsEmpty() && DrawImage(hDC, *img)) return;
    }
}

} // namespace DuiLib
