/*
 * Implements a list row that holds child controls and lines them up under the columns of the list
 * header. A button press goes through Activate to the owning list, which moves the selection and
 * calls Select back on the old and the new row; m_bSelected is the row's own copy of that state.
 * Columns and colors come from the owner's TListInfoUI, read again at layout and paint time.
 * Without an owner the row falls back to a horizontal layout and its own background color.
 */
#include <DuiLib/CListContainerElementUI.h>
#include <DuiLib/CListUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CRenderEngine.h"

namespace DuiLib {

CListContainerElementUI::CListContainerElementUI() = default;

LPCTSTR CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

LPVOID CListContainerElementUI::GetInterface(LPCTSTR pstrName)
{
    // The cast matters: callers turn the returned void pointer straight into IListItemUI*, so it
    // must hold the address of that base and not of the whole object.
    if (pstrName && wcscmp(pstrName, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (pstrName && wcscmp(pstrName, L"ListContainerElement") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

UINT CListContainerElementUI::GetControlFlags() const { return 0; }
int CListContainerElementUI::GetIndex() const { return m_iIndex; }
void CListContainerElementUI::SetIndex(int iIndex) { m_iIndex = iIndex; }
IListOwnerUI* CListContainerElementUI::GetOwner() { return m_pOwner; }

void CListContainerElementUI::SetOwner(CControlUI* pOwner)
{
    m_pOwner = pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IList")) : nullptr;
}

bool CListContainerElementUI::IsSelected() const { return m_bSelected; }

bool CListContainerElementUI::Select(bool bSelect, bool bTriggerEvent)
{
    if (!IsEnabled()) return false;
    if (bSelect == m_bSelected) return true;
    // The flag is set before the owner is told. The owner calls Select(true, false) on this same
    // row, which then ends at the equality test above instead of looping.
    m_bSelected = bSelect;
    if (bSelect && bTriggerEvent && m_pOwner) m_pOwner->SelectItem(m_iIndex, false, true);
    Invalidate();
    return true;
}

bool CListContainerElementUI::IsExpanded() const { return false; }
bool CListContainerElementUI::Expand(bool) { return false; }
void CListContainerElementUI::DrawItemText(HDC, const RECT&) {}

void CListContainerElementUI::SetVisible(bool bVisible)
{
    CContainerUI::SetVisible(bVisible);
    // A row that gets hidden can't stay selected. Its flag is dropped first, then the owner is
    // asked for index -1, which clears the list's selection without a notification.
    if (!IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner) m_pOwner->SelectItem(-1, false, false);
    }
}

void CListContainerElementUI::SetEnabled(bool bEnable)
{
    CContainerUI::SetEnabled(bEnable);
    // A disabled row ignores mouse enter, so a hot state left from before is wiped here.
    if (!IsEnabled()) m_uButtonState = 0;
}

bool CListContainerElementUI::Activate()
{
    if (!CContainerUI::Activate()) return false;
    // The row doesn't set m_bSelected itself; the list does so through Select, after it has
    // deselected the previous row.
    if (m_pOwner) m_pOwner->SelectItem(m_iIndex, false, true);
    return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (IsEnabled()) Activate();
        return;
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) { m_uButtonState |= UISTATE_HOT; Invalidate(); }
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_uButtonState & UISTATE_HOT) { m_uButtonState &= ~UISTATE_HOT; Invalidate(); }
        return;
    default:
        CContainerUI::DoEvent(event);
    }
}

void CListContainerElementUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    // ArrangeInColumns returns false if the list has no columns, and the children are then placed
    // side by side. The column rectangles must be current by now, so the list refreshes them
    // before it positions its body.
    if (!m_pOwner || !CListUI::ArrangeInColumns(this, GetContentRect(), m_pOwner->GetListInfo())) LayoutLinear(m_rcItem, false);
}

void CListContainerElementUI::PaintBkColor(HDC hDC)
{
    const TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    DWORD color = m_dwBackColor;
    if (info) {
        // Selected wins over hot, hot over the row's own color, and the list's common color comes
        // last. A color of zero counts as unset and lets the next choice through, so a selected
        // row without a selected color can still show the hot one.
        if (m_bSelected && info->dwSelectedBkColor) color = info->dwSelectedBkColor;
        else if ((m_uButtonState & UISTATE_HOT) && info->dwHotBkColor) color = info->dwHotBkColor;
        else if (!color) color = info->dwBkColor;
    }
    if (color) CRenderEngine::DrawColor(hDC, m_rcItem, color);
    // The separator covers the bottom pixel row of the item and is drawn after the background,
    // which would otherwise hide it: a row from 0 to 30 gets its line from 29 to 30.
    if (info && info->dwLineColor) CRenderEngine::DrawColor(hDC, RECT{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom}, info->dwLineColor);
}

} // namespace DuiLib
