/*
 * Builds a list from two real children, a header and a scrolling body, and makes the body's rows
 * look like the list's own items. The item methods are redirected to the body, so the list reaches
 * its two real children through calls qualified with CContainerUI. The current row is kept in
 * m_iCurSel, while rows carry their own index and selected flag, and adding, removing and
 * selecting keep these in step. On layout the header is placed first, its item rectangles become
 * the columns in m_ListInfo, and the rows then align their children to them.
 */
#include <DuiLib/CListUI.h>
#include <oleacc.h>
#include <DuiLib/CListBodyUI.h>
#include <DuiLib/CListHeaderItemUI.h>
#include <DuiLib/CListHeaderUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include <DuiLib/CScrollBarUI.h>
#include "UIInternal.h"
#include "UIParse.h"
#include <algorithm>

namespace DuiLib {

CListUI::CListUI()
{
    m_pHeader = new CListHeaderUI;
    m_pList = new CListBodyUI(this);
    // The qualified calls are needed: the list's own AddAt would refuse the header as already in
    // place and would try to put the body into itself.
    CContainerUI::AddAt(m_pHeader, 0);
    CContainerUI::AddAt(m_pList, 1);
}

LPCTSTR CListUI::GetClass() const { return L"ListUI"; }

LPVOID CListUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"List") == 0) return this;
    // Rows cast this void pointer back to IListOwnerUI*, so it must be converted to that base
    // here.
    if (pstrName && wcscmp(pstrName, L"IList") == 0) return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(pstrName);
}

UINT CListUI::GetControlFlags() const { return 0; }
long CListUI::GetAccessibleRole() const { return ROLE_SYSTEM_TABLE; }

CListHeaderUI* CListUI::GetHeader() const { return m_pHeader; }
CContainerUI* CListUI::GetList() const { return m_pList; }

CControlUI* CListUI::GetItemAt(int iIndex) const { return m_pList->GetItemAt(iIndex); }
int CListUI::GetItemIndex(CControlUI* pControl) const { return m_pList->GetItemIndex(pControl); }

bool CListUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    if (!m_pList->SetItemIndex(pControl, iIndex)) return false;
    // All rows are renumbered, since a move shifts the rows between the old and the new place.
    ReindexItems(0);
    return true;
}

int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

// Sorts a new child by what it is: a header replaces the current one, a header item goes into the
// header, and anything else becomes a row. Controls that don't answer to "ListItem" are accepted
// in the body too, but get no owner and no index.
bool CListUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl) return false;
    if (auto* header = static_cast<CListHeaderUI*>(pControl->GetInterface(L"ListHeader"))) {
        // A header from the skin takes the place of the built-in one.
        if (header == m_pHeader) return false;
        CListHeaderUI* old = m_pHeader;
        // m_pHeader is switched before the old header is removed, so it doesn't point to a removed
        // control in between.
        m_pHeader = header;
        CContainerUI::RemoveAt(CContainerUI::GetItemIndex(old));
        return CContainerUI::AddAt(header, 0);
    }
    if (pControl->GetInterface(L"ListHeaderItem")) return m_pHeader->Add(pControl);
    iIndex = std::clamp(iIndex, 0, GetCount());
    if (!m_pList->AddAt(pControl, iIndex)) return false;
    if (auto* item = static_cast<IListItemUI*>(pControl->GetInterface(L"ListItem"))) item->SetOwner(this);
    // Keeps the selection on the same row: with row 2 selected, an insert at 1 makes it row 3.
    if (m_iCurSel >= iIndex) ++m_iCurSel;
    ReindexItems(iIndex);
    return true;
}

bool CListUI::Remove(CControlUI* pControl)
{
    int i = GetItemIndex(pControl);
    return i >= 0 && RemoveAt(i);
}

bool CListUI::RemoveAt(int iIndex)
{
    if (!m_pList->RemoveAt(iIndex)) return false;
    // Removing the selected row leaves nothing selected, unlike the tab layout, which moves on to
    // a neighbor. Removing an earlier row shifts the number down by one.
    if (iIndex == m_iCurSel) m_iCurSel = -1;
    else if (iIndex < m_iCurSel) --m_iCurSel;
    ReindexItems(iIndex);
    return true;
}

void CListUI::RemoveAll()
{
    m_iCurSel = -1;
    m_pList->RemoveAll();
}

// Gives the rows from iFrom on their position as index. Rows report this number to SelectItem when
// clicked, so a stale one would select a different row. Callers pass the first place that changed,
// as earlier rows keep theirs.
void CListUI::ReindexItems(int iFrom)
{
    for (int i = std::max(iFrom, 0); i < GetCount(); ++i)
        if (auto* item = static_cast<IListItemUI*>(GetItemAt(i)->GetInterface(L"ListItem"))) item->SetIndex(i);
}

// Rows read this structure through the pointer on layout and paint, so changes made here reach
// them without being copied to each row.
TListInfoUI* CListUI::GetListInfo() { return &m_ListInfo; }
int CListUI::GetCurSel() const { return m_iCurSel; }

// Moves the selection to iIndex and returns whether that row is now selected. The old row is
// deselected before the new one is tried, so if there is no row at iIndex, or it refuses, the list
// ends with no selection. Passing -1 uses this to clear it.
bool CListUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent)
{
    if (iIndex == m_iCurSel) return true;
    int old = m_iCurSel;
    // Both Select calls pass false for the event flag, because with true the row would call back
    // into this method.
    if (CControlUI* prev = GetItemAt(old))
        if (auto* item = static_cast<IListItemUI*>(prev->GetInterface(L"ListItem"))) item->Select(false, false);
    m_iCurSel = -1;
    CControlUI* next = GetItemAt(iIndex);
    if (!next) return false;
    auto* item = static_cast<IListItemUI*>(next->GetInterface(L"ListItem"));
    if (!item || !item->Select(true, false)) return false;
    m_iCurSel = iIndex;
    if (bTakeFocus) next->SetFocus();
    if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(iIndex), static_cast<LPARAM>(old));
    return true;
}

void CListUI::DoEvent(TEventUI& event)
{
    CVerticalLayoutUI::DoEvent(event);
}

SIZE CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE szPos) { m_pList->SetScrollPos(szPos); }
void CListUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal) { m_pList->EnableScrollBar(bEnableVertical, bEnableHorizontal); }
CScrollBarUI* CListUI::GetVerticalScrollBar() const { return m_pList->GetVerticalScrollBar(); }
CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return m_pList->GetHorizontalScrollBar(); }

void CListUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT rcContent = GetContentRect();
    LONG top = rcContent.top;
    if (m_pHeader->IsVisible()) {
        SIZE sz = m_pHeader->EstimateSize(SIZE{rcContent.right - rcContent.left, rcContent.bottom - rcContent.top});
        // The header is cut off at the content area: with 20 pixels of height and a header of 24
        // it gets 20, and the body is left with zero height, not a negative one.
        LONG bottom = std::min<LONG>(top + sz.cy, rcContent.bottom);
        m_pHeader->SetPos(RECT{rcContent.left, top, rcContent.right, bottom}, false);
        top = bottom;
    }
    // Must stand between the two SetPos calls: it reads the positions the header items have just
    // received, and the rows use the result while the body is laid out.
    UpdateColumns();
    m_pList->SetPos(RECT{rcContent.left, top, rcContent.right, rcContent.bottom}, false);
}

void CListUI::UpdateColumns()
{
    m_ListInfo.nColumns = 0;
    if (!m_pHeader->IsVisible() && m_pHeader->GetCount() == 0) return;
    for (int i = 0; i < m_pHeader->GetCount() && m_ListInfo.nColumns < UILIST_MAX_COLUMNS; ++i) {
        CControlUI* c = m_pHeader->GetItemAt(i);
        // Hidden and floating header items take no column, so columns are counted over the
        // remaining ones: if the second of three is hidden, the third supplies column 1.
        if (!c->IsVisible() || c->IsFloat()) continue;
        m_ListInfo.rcColumn[m_ListInfo.nColumns++] = c->GetPos();
    }
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CListUI C;
    static const TAttributeSetter<C> table[] = {
        {L"header", [](C& c, LPCTSTR v) { c.GetHeader()->SetVisible(wcscmp(v, L"hidden") != 0); }},
        {L"itemfont", [](C& c, LPCTSTR v) { c.m_ListInfo.nFont = ParseInt(v, -1); }},
        {L"itemtextcolor", [](C& c, LPCTSTR v) { c.m_ListInfo.dwTextColor = ParseColor(v); }},
        {L"itembkcolor", [](C& c, LPCTSTR v) { c.m_ListInfo.dwBkColor = ParseColor(v); }},
        {L"itemselectedbkcolor", [](C& c, LPCTSTR v) { c.m_ListInfo.dwSelectedBkColor = ParseColor(v); }},
        {L"itemhotbkcolor", [](C& c, LPCTSTR v) { c.m_ListInfo.dwHotBkColor = ParseColor(v); }},
        {L"itemlinecolor", [](C& c, LPCTSTR v) { c.m_ListInfo.dwLineColor = ParseColor(v); }},
        {L"itemtextpadding", [](C& c, LPCTSTR v) { c.m_ListInfo.rcTextPadding = ParseRect(v); }},
    };
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

// Places a row's children under the recorded columns: left and right come from the column, top and
// bottom from the row's rc. Returns false without moving anything if there are no columns, so the
// caller can use its own layout.
bool CListUI::ArrangeInColumns(CContainerUI* pRow, const RECT& rc, const TListInfoUI* pInfo)
{
    if (!pRow || !pInfo || pInfo->nColumns <= 0) return false;
    int column = 0;
    for (int i = 0; i < pRow->GetCount(); ++i) {
        CControlUI* c = pRow->GetItemAt(i);
        // A hidden child uses up no column, so the children after it move one column to the left.
        if (!c->IsVisible()) continue;
        if (column >= pInfo->nColumns) {
            c->SetPos(RECT{rc.right, rc.top, rc.right, rc.top}, false); // no column left for it
            continue;
        }
        const RECT& col = pInfo->rcColumn[column++];
        RECT pad = c->GetPadding();
        // Padding shrinks the cell inside its column: a column from 100 to 200 with padding 4 on
        // both sides gives 104 to 196.
        c->SetPos(RECT{col.left + pad.left, rc.top + pad.top, col.right - pad.right, rc.bottom - pad.bottom}, false);
    }
    return true;
}

// List parts: header, header item, body.

CListHeaderUI::CListHeaderUI() = default;
LPCTSTR CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

LPVOID CListHeaderUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListHeader") == 0) return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

SIZE CListHeaderUI::EstimateSize(SIZE szAvailable)
{
    SIZE sz = CHorizontalLayoutUI::EstimateSize(szAvailable);
    if (sz.cy > 0 || GetCount() == 0) return sz;
    // The linear layout gave no height, so the tallest item decides: heights 0, 30 and 28 give 30.
    for (int i = 0; i < GetCount(); ++i) sz.cy = std::max(sz.cy, GetItemAt(i)->EstimateSize(szAvailable).cy);
    if (sz.cy == 0) sz.cy = Scale(24); // items without a height still need a visible header
    return sz;
}

CListHeaderItemUI::CListHeaderItemUI()
{
    // Titles start out centered on one line; an "align" or "valign" attribute can still change
    // this.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }
long CListHeaderItemUI::GetAccessibleRole() const { return ROLE_SYSTEM_COLUMNHEADER; }

LPVOID CListHeaderItemUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListHeaderItem") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

// The list passes itself while its own constructor is still running, so the pointer is only stored
// here and not used.
CListBodyUI::CListBodyUI(CListUI* pOwner) : m_pOwner(pOwner) {}
LPCTSTR CListBodyUI::GetClass() const { return L"ListBodyUI"; }

LPVOID CListBodyUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ListBody") == 0) return this;
    return CVerticalLayoutUI::GetInterface(pstrName);
}

void CListBodyUI::DoEvent(TEventUI& event)
{
    CVerticalLayoutUI::DoEvent(event);
}

} // namespace DuiLib
