/*
 * Draws a control's text, plain or with markup, and keeps the style, colors, font and padding this
 * needs. The setters store a value and ask for a repaint, and SetAttribute turns skin attributes
 * into calls of the same setters. Painting runs from PaintText, which picks the color, to
 * DrawLabelText, which shrinks the item rectangle and passes it to CRenderEngine. The disabled
 * color and the padding sit apart from the other fields, behind GetExtra and MakeExtra.
 */
#include <DuiLib/CLabelUI.h>
#include <oleacc.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CControlExtra.h"
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"
#include <algorithm>
#include <climits>

namespace DuiLib {

// Inside a parent that answers to "ListItem" the label reports itself as a cell, which fits the
// table role that CListUI reports.
long CLabelUI::GetAccessibleRole() const
{
    return m_pParent && m_pParent->GetInterface(L"ListItem") ? ROLE_SYSTEM_CELL : ROLE_SYSTEM_STATICTEXT;
}

DWORD CLabelUI::GetAccessibleState() const
{
    return CControlUI::GetAccessibleState() | STATE_SYSTEM_READONLY;
}

namespace {

// "align" and "valign" replace only their own axis of the style.
UINT WithHorizontalAlign(UINT style, LPCTSTR v)
{
    // DT_LEFT and DT_TOP are zero in the Windows headers, so left and top exist only as the
    // absence of the other bits; the old bits must be cleared before a new one is set.
    style &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (wcsstr(v, L"center")) style |= DT_CENTER;
    else if (wcsstr(v, L"right")) style |= DT_RIGHT;
    else style |= DT_LEFT;
    // The vertical bits change only if the value names "top" or "bottom": "center bottom" gives
    // DT_CENTER and DT_BOTTOM, while "right" leaves the vertical part as it was.
    if (wcsstr(v, L"top")) style = (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_TOP;
    if (wcsstr(v, L"bottom")) style = (style & ~(DT_VCENTER | DT_TOP)) | DT_BOTTOM;
    return style;
}

UINT WithVerticalAlign(UINT style, LPCTSTR v)
{
    style &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    if (wcsstr(v, L"top")) style |= DT_TOP;
    else if (wcsstr(v, L"bottom")) style |= DT_BOTTOM;
    else style |= DT_VCENTER;
    return style;
}

} // namespace

CLabelUI::CLabelUI() = default;

LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }

LPVOID CLabelUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Label") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextStyle(UINT uStyle) { m_uTextStyle = uStyle; Invalidate(); }
UINT CLabelUI::GetTextStyle() const { return m_uTextStyle; }
void CLabelUI::SetTextColor(DWORD dw) { m_dwTextColor = dw; Invalidate(); }
DWORD CLabelUI::GetTextColor() const { return m_dwTextColor; }
// MakeExtra is reached only for a color that differs from the current one, so setting the same
// value again leaves the extra data alone.
void CLabelUI::SetDisabledTextColor(DWORD dw) { if (dw != GetDisabledTextColor()) MakeExtra().dwDisabledTextColor = dw; Invalidate(); }
DWORD CLabelUI::GetDisabledTextColor() const { return GetExtra().dwDisabledTextColor; }
// m_iFont is a short. Clamping stores 40000 as 32767, where a bare cast would wrap it to a
// negative index.
void CLabelUI::SetFont(int index) { m_iFont = static_cast<short>(std::clamp(index, SHRT_MIN, SHRT_MAX)); Invalidate(); }
int CLabelUI::GetFont() const { return m_iFont; }
RECT CLabelUI::GetTextPadding() const { return GetExtra().rcTextPadding; }
void CLabelUI::SetTextPadding(RECT rc) { MakeExtra().rcTextPadding = rc; Invalidate(); }
bool CLabelUI::IsShowHtml() const { return m_bShowHtml; }
void CLabelUI::SetShowHtml(bool b) { m_bShowHtml = b; Invalidate(); }

SIZE CLabelUI::EstimateSize(SIZE szAvailable)
{
    return CControlUI::EstimateSize(szAvailable);
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CLabelUI C;
    static const TAttributeSetter<C> table[] = {
        {L"align", [](C& c, LPCTSTR v) { c.SetTextStyle(WithHorizontalAlign(c.GetTextStyle(), v)); }},
        {L"valign", [](C& c, LPCTSTR v) { c.SetTextStyle(WithVerticalAlign(c.GetTextStyle(), v)); }},
        {L"endellipsis", [](C& c, LPCTSTR v) {
             UINT s = c.GetTextStyle() & ~DT_END_ELLIPSIS;
             c.SetTextStyle(ParseBool(v) ? s | DT_END_ELLIPSIS : s);
         }},
        {L"wordbreak", [](C& c, LPCTSTR v) {
             // The two flags are swapped as a pair. DrawHtmlText wraps whenever DT_SINGLELINE is
             // missing, so turning word break off has to set that flag, not just clear
             // DT_WORDBREAK.
             UINT s = c.GetTextStyle() & ~(DT_WORDBREAK | DT_SINGLELINE);
             c.SetTextStyle(ParseBool(v) ? s | DT_WORDBREAK : s | DT_SINGLELINE);
         }},
        {L"font", [](C& c, LPCTSTR v) { c.SetFont(ParseInt(v, -1)); }},
        {L"textcolor", [](C& c, LPCTSTR v) { c.SetTextColor(ParseColor(v)); }},
        {L"disabledtextcolor", [](C& c, LPCTSTR v) { c.SetDisabledTextColor(ParseColor(v)); }},
        {L"textpadding", [](C& c, LPCTSTR v) { c.SetTextPadding(ParseRect(v)); }},
        {L"showhtml", [](C& c, LPCTSTR v) { c.SetShowHtml(ParseBool(v)); }},
    };
    // Names that the table doesn't know go on to CControlUI; a null name is ignored.
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CControlUI::SetAttribute(pstrName, pstrValue);
}

void CLabelUI::PaintText(HDC hDC)
{
    DrawLabelText(hDC, LabelTextColor());
}

DWORD CLabelUI::LabelTextColor() const
{
    // Zero means "not set" for both colors: an unset text color becomes 0xFF000000, and a disabled
    // label without its own disabled color keeps the normal one.
    DWORD color = m_dwTextColor ? m_dwTextColor : 0xFF000000;
    if (!IsEnabled() && GetDisabledTextColor()) color = GetDisabledTextColor();
    return color;
}

RECT CLabelUI::TextRect(int nExtraLeft) const
{
    // GetTextPadding returns by value; binding the result to a const reference keeps the temporary
    // alive until the method ends.
    const RECT& padding = GetTextPadding();
    RECT rc = m_rcItem;
    // The extra indent is added before scaling, so callers give it in the same unscaled units as
    // the padding: padding 4 and indent 16 move the left edge by Scale(20).
    rc.left += Scale(padding.left + nExtraLeft);
    rc.right -= Scale(padding.right);
    rc.top += Scale(padding.top);
    rc.bottom -= Scale(padding.bottom);
    return rc;
}

void CLabelUI::DrawLabelText(HDC hDC, DWORD dwColor, int nExtraLeft)
{
    if (m_sText.IsEmpty() || !m_pManager) return;
    RECT rc = TextRect(nExtraLeft);
    // Padding can use up the whole item. Insets of 6 on both sides of an item 10 wide leave right
    // before left, and nothing is drawn.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (m_bShowHtml) CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, dwColor, m_iFont, m_uTextStyle, nullptr);
    else CRenderEngine::DrawPlainText(hDC, m_pManager, rc, m_sText, dwColor, m_iFont, m_uTextStyle);
}

} // namespace DuiLib
