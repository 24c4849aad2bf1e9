// The two linear layouts and the tab layout.
#include <DuiLib/CHorizontalLayoutUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include <DuiLib/CTabLayoutUI.h>
#include <DuiLib/CVerticalLayoutUI.h>
#include "UIParse.h"

namespace DuiLib {

LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The base call comes first because the children are then arranged from m_rcItem, not from the
    // rc argument. The flag passed to LayoutLinear is what separates this layout from the
    // horizontal one, which passes false.
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutLinear(m_rcItem, true);
}

LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutLinear(m_rcItem, false);
}

LPCTSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"TabLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    // The position is read back from the container, so the selection arithmetic below uses the
    // place the page really has.
    int added = GetItemIndex(pControl);
    // The first visible page becomes the current one. A page that arrives later is hidden, which
    // keeps one page on view at a time.
    if (m_iCurSel < 0 && pControl->IsVisible()) {
        m_iCurSel = added;
    } else {
        // A page inserted at or before the current one pushes it back: with page 1 current, an
        // insert at 0 makes the same page number 2.
        if (m_iCurSel >= added) ++m_iCurSel;
        pControl->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl)
{
    return RemoveAt(GetItemIndex(pControl));
}

bool CTabLayoutUI::RemoveAt(int index)
{
    if (!CContainerUI::RemoveAt(index)) return false;
    if (index == m_iCurSel) {
        // The selection is cleared first because SelectItem returns early for the current index.
        // With three pages and page 1 removed, the successor is again index 1 and would otherwise
        // stay hidden. If the last page goes, min picks the one before it.
        m_iCurSel = -1;
        if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1), false);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

int CTabLayoutUI::GetCurSel() const { return m_iCurSel; }

// Fails for an index outside the pages and succeeds silently for the page already shown. Otherwise
// it shows that page, hides the others and, if asked, sends the new index as WPARAM and the old
// one as LPARAM; the old one is -1 if nothing was selected.
bool CTabLayoutUI::SelectItem(int iIndex, bool bTriggerEvent)
{
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    if (iIndex == m_iCurSel) return true;
    int old = m_iCurSel;
    m_iCurSel = iIndex;
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
    NeedUpdate();
    if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl)
{
    int index = GetItemIndex(pControl);
    return index >= 0 && SelectItem(index);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutFill(m_rcItem);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // The index is checked against the pages present at this moment, so the attribute has an
    // effect only once that page has been added. No notification is sent.
    if (pstrName && wcscmp(pstrName, L"selectedid") == 0) SelectItem(ParseInt(pstrValue, -1), false);
    else CContainerUI::SetAttribute(pstrName, pstrValue);
}

} // namespace DuiLib
