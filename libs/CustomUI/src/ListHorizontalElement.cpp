/*
 * A list row that lays out child controls horizontally and takes its colours and column positions
 * from the list that owns it. Mouse events change the hot flag here but send selection through the
 * owner, which calls back into Select. ItemBkColor turns both flags into the colour that
 * PaintBkColor fills. The row names itself to the owner by m_iIndex, so SetOwner and a current
 * SetIndex must come before clicks are handled.
 */
#include "CustomUI/ListHorizontalElement.h"
#include "UniqueHandle.h"
#include <cwchar>

namespace CustomUI {

namespace {

const wchar_t kClassName[] = L"CustomUI::ListHorizontalElement";

bool IsMouseEvent(int type)
{
    // Both bounds are exclusive: the two constants are range markers, not events.
    return type > DuiLib::UIEVENT__MOUSEBEGIN && type < DuiLib::UIEVENT__MOUSEEND;
}

// Skin colours are #AARRGGBB. GDI fills opaquely, so only a zero alpha means "no colour".
void FillArgb(HDC hDC, const RECT& rc, DWORD dwColor)
{
    // 0x80FF0000 is filled as solid red, while 0x00FF0000 draws nothing. The channels are taken
    // apart below because a COLORREF keeps red in the low byte, the reverse of the skin order.
    if ((dwColor >> 24) == 0) return;
    Handles::unique_hbrush brush(::CreateSolidBrush(
        RGB((dwColor >> 16) & 0xFF, (dwColor >> 8) & 0xFF, dwColor & 0xFF)));
    if (brush) ::FillRect(hDC, &rc, brush.Get());
}

} // namespace

ListHorizontalElement::ListHorizontalElement() = default;
ListHorizontalElement::~ListHorizontalElement() = default;

LPCTSTR ListHorizontalElement::GetClass() const
{
    return kClassName;
}

LPVOID ListHorizontalElement::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr) {
        // The cast matters: the result travels as a void pointer, so it must already be the
        // address of the IListItemUI part, which can differ from this.
        if (wcscmp(pstrName, L"ListItem") == 0) return static_cast<DuiLib::IListItemUI*>(this);
        if (wcscmp(pstrName, kClassName) == 0) return this;
    }
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

int ListHorizontalElement::GetIndex() const
{
    return m_iIndex;
}

void ListHorizontalElement::SetIndex(int iIndex)
{
    m_iIndex = iIndex;
}

DuiLib::IListOwnerUI* ListHorizontalElement::GetOwner()
{
    return m_pOwner;
}

void ListHorizontalElement::SetOwner(DuiLib::CControlUI* pOwner)
{
    m_pOwner = pOwner != nullptr
        ? static_cast<DuiLib::IListOwnerUI*>(pOwner->GetInterface(L"IList"))
        : nullptr;
}

bool ListHorizontalElement::IsSelected() const
{
    return m_bSelected;
}

bool ListHorizontalElement::Select(bool bSelect, bool bTriggerEvent)
{
    // A disabled row refuses deselection as well as selection. True means that the row now has the
    // requested state, even if nothing had to change.
    if (!IsEnabled()) return false;
    if (bSelect == m_bSelected) return true;
    // Stored before the owner is told, so that its call back finds the flag already equal; with
    // the old value still in place the two would keep calling each other.
    m_bSelected = bSelect;
    // The owner deselects the previous row and calls back here, which the check above ends.
    if (bSelect && bTriggerEvent && m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex, false, true);
    Invalidate();
    return true;
}

bool ListHorizontalElement::IsExpanded() const
{
    return false;
}

bool ListHorizontalElement::Expand(bool)
{
    return false;
}

void ListHorizontalElement::DrawItemText(HDC, const RECT&)
{
    // The children draw the row's texts.
}

bool ListHorizontalElement::IsHot() const
{
    return m_bHot;
}

void ListHorizontalElement::SetEnabled(bool bEnable)
{
    CHorizontalLayoutUI::SetEnabled(bEnable);
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetEnabled(bEnable);
    // Mouse enter is ignored while disabled, so a row enabled again under a resting pointer turns
    // hot only at the next enter.
    if (!bEnable) m_bHot = false;
    Invalidate();
}

void ListHorizontalElement::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName != nullptr && pstrValue != nullptr && wcscmp(pstrName, L"selected") == 0) {
        Select(wcscmp(pstrValue, L"true") == 0);
        return;
    }
    CHorizontalLayoutUI::SetAttribute(pstrName, pstrValue);
}

void ListHorizontalElement::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The row's own rectangle has to be set first, because GetContentRect is computed from it. If
    // there is no list info or ArrangeInColumns answers false, the ordinary horizontal layout
    // places the children instead.
    CControlUI::SetPos(rc, bNeedInvalidate);
    const DuiLib::TListInfoUI* pInfo = m_pOwner != nullptr ? m_pOwner->GetListInfo() : nullptr;
    if (pInfo == nullptr || !DuiLib::CListUI::ArrangeInColumns(this, GetContentRect(), pInfo))
        CHorizontalLayoutUI::SetPos(rc, bNeedInvalidate);
}

void ListHorizontalElement::DoEvent(DuiLib::TEventUI& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CHorizontalLayoutUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case DuiLib::UIEVENT_BUTTONDOWN:
    case DuiLib::UIEVENT_RBUTTONDOWN:
        if (IsEnabled()) {
            // Going through the owner lets the list deselect its previous row; only a row without
            // an owner selects itself.
            if (m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex, true);
            else Select(true);
        }
        return;
    case DuiLib::UIEVENT_MOUSEENTER:
        if (IsEnabled() && !m_bHot) {
            m_bHot = true;
            Invalidate();
        }
        return;
    case DuiLib::UIEVENT_MOUSELEAVE:
        if (m_bHot) {
            m_bHot = false;
            Invalidate();
        }
        return;
    case DuiLib::UIEVENT_BUTTONUP:
    case DuiLib::UIEVENT_MOUSEMOVE:
        return;
    default:
        break;
    }
    // The rest goes up the tree: the wheel reaches the list body, which scrolls.
    CHorizontalLayoutUI::DoEvent(event);
}

DWORD ListHorizontalElement::ItemBkColor()
{
    const DuiLib::TListInfoUI* pInfo = m_pOwner != nullptr ? m_pOwner->GetListInfo() : nullptr;
    if (pInfo != nullptr) {
        // Selected wins over hot, then comes the row's own colour, then the list's. A zero colour
        // falls through: a row both selected and hot, with dwSelectedBkColor 0, gets the hot
        // colour.
        if (m_bSelected && pInfo->dwSelectedBkColor != 0) return pInfo->dwSelectedBkColor;
        if (m_bHot && pInfo->dwHotBkColor != 0) return pInfo->dwHotBkColor;
    }
    if (GetBkColor() != 0) return GetBkColor();
    return pInfo != nullptr ? pInfo->dwBkColor : 0;
}

void ListHorizontalElement::PaintBkColor(HDC hDC)
{
    FillArgb(hDC, m_rcItem, ItemBkColor());
    const DuiLib::TListInfoUI* pInfo = m_pOwner != nullptr ? m_pOwner->GetListInfo() : nullptr;
    // Painted after the background, which would otherwise cover it. FillRect leaves out the bottom
    // edge, so for a row ending at 40 the line is pixel row 39.
    if (pInfo != nullptr && pInfo->dwLineColor != 0)
        FillArgb(hDC, RECT{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom}, pInfo->dwLineColor);
}

} // namespace CustomUI
