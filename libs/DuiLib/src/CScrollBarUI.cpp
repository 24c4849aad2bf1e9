/*
 * Keeps a scroll position between 0 and a range, derives the thumb rectangle from it and turns
 * mouse input into scrolling of an owning container. With an owner set, clicks and drags ask the
 * owner to scroll and do not touch the bar's own position, which changes through SetScrollPos and
 * SetScrollRange. Both of these, like SetPos, end in UpdateThumb, so painting and hit-testing can
 * rely on a ready m_rcThumb.
 */
#include <DuiLib/CScrollBarUI.h>
#include <DuiLib/CContainerUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"
#include <algorithm>

namespace DuiLib {

CScrollBarUI::CScrollBarUI()
{
    m_cxyFixed = SIZE{8, 8};
    m_dwBackColor = 0xFFF0F0F0;
}

LPCTSTR CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

LPVOID CScrollBarUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ScrollBar") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

CContainerUI* CScrollBarUI::GetOwner() const { return m_pOwner; }
void CScrollBarUI::SetOwner(CContainerUI* pOwner) { m_pOwner = pOwner; }
bool CScrollBarUI::IsHorizontal() const { return m_bHorizontal; }
void CScrollBarUI::SetHorizontal(bool b) { m_bHorizontal = b; }
int CScrollBarUI::GetScrollRange() const { return m_nRange; }

void CScrollBarUI::SetScrollRange(int nRange)
{
    // A negative range counts as nothing to scroll. The position is pulled back when the range
    // shrinks: position 80 with a new range of 50 becomes 50.
    m_nRange = std::max(nRange, 0);
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nRange);
    UpdateThumb();
}

int CScrollBarUI::GetScrollPos() const { return m_nScrollPos; }

void CScrollBarUI::SetScrollPos(int nPos)
{
    m_nScrollPos = std::clamp(nPos, 0, m_nRange);
    UpdateThumb();
    Invalidate();
}

int CScrollBarUI::GetLineSize() const { return Scale(m_nLineSize); }
void CScrollBarUI::SetLineSize(int n) { m_nLineSize = std::max(n, 1); }
DWORD CScrollBarUI::GetThumbColor() const { return m_dwThumbColor; }
void CScrollBarUI::SetThumbColor(DWORD dw) { m_dwThumbColor = dw; }
RECT CScrollBarUI::GetThumbRect() const { return m_rcThumb; }

void CScrollBarUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    UpdateThumb();
}

void CScrollBarUI::UpdateThumb()
{
    RECT rc = m_rcItem;
    int track = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // A bar without length gets an empty thumb, which no click can hit.
    if (track <= 0) {
        m_rcThumb = RECT{};
        return;
    }
    // The track length stands for the visible part, so the thumb takes the share that this part
    // has of track plus range, but no less than Scale(16) or the whole track if that is shorter.
    // Track 200 and range 600 give 200 * 200 / 800 = 50; at position 300 the offset is 150 * 300 /
    // 600 = 75. The 64-bit products prevent overflow.
    int thumb = m_nRange > 0 ? std::max(int(int64_t(track) * track / (int64_t(track) + m_nRange)), std::min(track, Scale(16))) : track;
    int offset = m_nRange > 0 ? int(int64_t(track - thumb) * m_nScrollPos / m_nRange) : 0;
    m_rcThumb = rc;
    if (m_bHorizontal) {
        m_rcThumb.left = rc.left + offset;
        m_rcThumb.right = m_rcThumb.left + thumb;
    } else {
        m_rcThumb.top = rc.top + offset;
        m_rcThumb.bottom = m_rcThumb.top + thumb;
    }
}

void CScrollBarUI::ScrollOwnerTo(int nPos)
{
    if (!m_pOwner) {
        SetScrollPos(nPos);
        return;
    }
    // Only this bar's axis is replaced; the other keeps the owner's current value. nPos is passed
    // on unclamped.
    SIZE sz = m_pOwner->GetScrollPos();
    if (m_bHorizontal) sz.cx = nPos;
    else sz.cy = nPos;
    m_pOwner->SetScrollPos(sz);
}

void CScrollBarUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled()) return;
        if (::PtInRect(&m_rcThumb, event.ptMouse)) {
            m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            // A drag is measured from this point and position, not from the previous mouse move,
            // so rounding does not add up.
            m_ptLastMouse = event.ptMouse;
            m_nLastScrollPos = m_nScrollPos;
        } else if (m_pOwner) {
            // A click beside the thumb pages towards the click, horizontally by the owner's width.
            bool before = m_bHorizontal ? event.ptMouse.x < m_rcThumb.left : event.ptMouse.y < m_rcThumb.top;
            if (m_bHorizontal) ScrollOwnerTo(m_nScrollPos + (before ? -1 : 1) * (m_pOwner->GetWidth()));
            else if (before) m_pOwner->PageUp();
            else m_pOwner->PageDown();
        }
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uThumbState & UISTATE_CAPTURED) {
            int track = m_bHorizontal ? GetWidth() : GetHeight();
            int thumb = m_bHorizontal ? m_rcThumb.right - m_rcThumb.left : m_rcThumb.bottom - m_rcThumb.top;
            int delta = m_bHorizontal ? event.ptMouse.x - m_ptLastMouse.x : event.ptMouse.y - m_ptLastMouse.y;
            // Pixels are scaled by the thumb's free travel: track 200, thumb 50 and range 600 turn
            // a drag of 10 into 10 * 600 / 150 = 40. A thumb that fills the track has no travel,
            // and the check also keeps the divisor above zero.
            if (track > thumb) ScrollOwnerTo(m_nLastScrollPos + int(int64_t(delta) * m_nRange / (track - thumb)));
        }
        return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSELEAVE:
        // Leaving the bar clears the captured flag too, so either event ends a drag.
        m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED | UISTATE_HOT);
        Invalidate();
        return;
    case UIEVENT_MOUSEENTER:
        m_uThumbState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_SCROLLWHEEL:
        if (m_pOwner) m_pOwner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName && wcscmp(pstrName, L"thumbcolor") == 0) SetThumbColor(ParseColor(pstrValue));
    else if (pstrName && wcscmp(pstrName, L"linesize") == 0) SetLineSize(ParseInt(pstrValue, 8));
    else if (pstrName && wcscmp(pstrName, L"hor") == 0) SetHorizontal(ParseBool(pstrValue));
    else CControlUI::SetAttribute(pstrName, pstrValue);
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcVisible;
    if (!::IntersectRect(&rcVisible, &rcPaint, &m_rcItem)) return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    if (m_nRange > 0) CRenderEngine::DrawColor(hDC, m_rcThumb, (m_uThumbState & (UISTATE_HOT | UISTATE_CAPTURED)) ? m_dwThumbHotColor : m_dwThumbColor);
    PaintBorder(hDC);
}

} // namespace DuiLib
