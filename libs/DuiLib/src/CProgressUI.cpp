/*
 * Implements a progress bar on top of a label: it holds a value between a minimum and a maximum
 * and paints the matching share of its rectangle. The limit setters route back through SetValue,
 * so the value stays inside the range however the limits move. A changed value triggers a repaint
 * and an accessibility event. Markup attributes go through the same setters, so they obey the same
 * rules.
 */
#include <DuiLib/CProgressUI.h>
#include <oleacc.h>
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"
#include <algorithm>

namespace DuiLib {

CProgressUI::CProgressUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CProgressUI::GetClass() const { return L"ProgressUI"; }

LPVOID CProgressUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Progress") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CProgressUI::IsHorizontal() const { return m_bHorizontal; }
void CProgressUI::SetHorizontal(bool b) { m_bHorizontal = b; Invalidate(); }
int CProgressUI::GetMinValue() const { return m_nMin; }
int CProgressUI::GetMaxValue() const { return m_nMax; }
int CProgressUI::GetValue() const { return m_nValue; }

void CProgressUI::SetMinValue(int nMin)
{
    m_nMin = nMin;
    // Pushes the maximum up when needed, because std::clamp in SetValue requires the low bound not
    // to exceed the high one.
    if (m_nMax < m_nMin) m_nMax = m_nMin;
    SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int nMax)
{
    m_nMax = nMax;
    if (m_nMin > m_nMax) m_nMin = m_nMax;
    SetValue(m_nValue);
}

void CProgressUI::SetValue(int nValue)
{
    nValue = std::clamp(nValue, m_nMin, m_nMax);
    // An unchanged value stops here, so repeated calls raise no accessibility events.
    if (nValue == m_nValue) return;
    m_nValue = nValue;
    Invalidate();
    NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE);
}

long CProgressUI::GetAccessibleRole() const { return ROLE_SYSTEM_PROGRESSBAR; }

CDuiString CProgressUI::GetAccessibleValue() const
{
    int range = m_nMax - m_nMin;
    // MulDiv rounds to the nearest integer: value 2 in a range of 0 to 3 reports 67%. An empty
    // range reports 0% and avoids dividing by zero.
    int percent = range > 0 ? MulDiv(m_nValue - m_nMin, 100, range) : 0;
    CDuiString value;
    value.Format(L"%d%%", percent);
    return value;
}

LPCTSTR CProgressUI::GetForeImage() const { return m_sForeImage; }
void CProgressUI::SetForeImage(LPCTSTR p) { m_sForeImage = p; Invalidate(); }
DWORD CProgressUI::GetForeColor() const { return m_dwForeColor; }
void CProgressUI::SetForeColor(DWORD dw) { m_dwForeColor = dw; Invalidate(); }

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CProgressUI C;
    // Order matters to the caller: a value applied before its max is clamped to the max held at
    // that moment.
    static const TAttributeSetter<C> table[] = {
        {L"foreimage", [](C& c, LPCTSTR v) { c.SetForeImage(v); }},
        {L"forecolor", [](C& c, LPCTSTR v) { c.SetForeColor(ParseColor(v)); }},
        {L"hor", [](C& c, LPCTSTR v) { c.SetHorizontal(ParseBool(v)); }},
        {L"horizontal", [](C& c, LPCTSTR v) { c.SetHorizontal(ParseBool(v)); }},
        {L"min", [](C& c, LPCTSTR v) { c.SetMinValue(ParseInt(v)); }},
        {L"max", [](C& c, LPCTSTR v) { c.SetMaxValue(ParseInt(v)); }},
        {L"value", [](C& c, LPCTSTR v) { c.SetValue(ParseInt(v)); }},
    };
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    if (m_nMax <= m_nMin) return;
    double fraction = double(m_nValue - m_nMin) / double(m_nMax - m_nMin);
    RECT rc = m_rcItem;
    // Same fill area as rc, but measured from the control's own corner, for the dest string below.
    RECT rel = {0, 0, rc.right - rc.left, rc.bottom - rc.top};
    if (m_bHorizontal) {
        // The cast truncates: 25 of 0 to 100 on a 200 pixel bar fills 50 pixels.
        rc.right = rc.left + LONG((rc.right - rc.left) * fraction);
        rel.right = rc.right - m_rcItem.left;
    } else {
        // A vertical bar grows upward from the bottom edge.
        rc.top = rc.bottom - LONG((rc.bottom - rc.top) * fraction);
        rel.top = rc.top - m_rcItem.top;
    }
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Colour 0 means no colour fill; the image is drawn over the colour.
    if (m_dwForeColor) CRenderEngine::DrawColor(hDC, rc, m_dwForeColor);
    if (!m_sForeImage.IsEmpty()) {
        CDuiString modify;
        modify.Format(L"dest='%d,%d,%d,%d'", rel.left, rel.top, rel.right, rel.bottom);
        DrawImage(hDC, m_sForeImage, modify);
    }
}

} // namespace DuiLib
