/*
 * Implements a button with a lasting selected state: without a group name it toggles like a check
 * box, and with one it acts like a tab whose selection clears the rest of its group. Activate and
 * the "selected" attribute both go through Selected, which updates the flag and the button state
 * bit, repaints, deselects the other group members, and then reports the change to accessibility
 * clients and notifiers. The paint methods read that state and fall back to CButtonUI where no
 * selected look applies.
 */
#include <DuiLib/COptionUI.h>
#include <oleacc.h>
#include <algorithm>
#include <vector>
#include <DuiLib/CPaintManagerUI.h>
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"
#include <vector>

namespace DuiLib {

namespace {

struct GroupQuery {
    CPaintManagerUI* pManager;
    LPCTSTR pstrGroup;
    std::vector<COptionUI*> options;
};

// Returning null keeps the tree walk going, so the result is the filled vector and not the return
// value. Group names are compared with case, so "Tabs" and "tabs" are two groups.
CControlUI* CALLBACK CollectGroup(CControlUI* pThis, LPVOID pData)
{
    auto* q = static_cast<GroupQuery*>(pData);
    auto* option = static_cast<COptionUI*>(pThis->GetInterface(L"Option"));
    if (option && option->GetManager() == q->pManager && wcscmp(option->GetGroup(), q->pstrGroup) == 0)
        q->options.push_back(option);
    return nullptr;
}

} // namespace

COptionUI::COptionUI() = default;
COptionUI::~COptionUI() = default;

LPCTSTR COptionUI::GetClass() const { return L"OptionUI"; }

LPVOID COptionUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Option") == 0) return this;
    return CButtonUI::GetInterface(pstrName);
}

bool COptionUI::Activate()
{
    if (!CButtonUI::Activate()) return false;
    // Activating a grouped option can select it but not clear it; a group loses its selected
    // member when another one is selected. An ungrouped option flips.
    if (!m_sGroupName.IsEmpty()) Selected(true);
    else Selected(!m_bSelected);
    return true;
}

long COptionUI::GetAccessibleRole() const
{
    return m_sGroupName.IsEmpty() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PAGETAB;
}

DWORD COptionUI::GetAccessibleState() const
{
    DWORD state = CButtonUI::GetAccessibleState();
    if (m_sGroupName.IsEmpty()) return state | (m_bSelected ? STATE_SYSTEM_CHECKED : 0);
    return state | STATE_SYSTEM_SELECTABLE | (m_bSelected ? STATE_SYSTEM_SELECTED : 0);
}

CDuiString COptionUI::GetDefaultAction() const
{
    if (!m_sGroupName.IsEmpty()) return CDuiString(L"切换");
    return CDuiString(m_bSelected ? L"取消选中" : L"选中");
}

void COptionUI::DoEvent(TEventUI& event)
{
    const bool arrow = event.chKey == VK_LEFT || event.chKey == VK_RIGHT || event.chKey == VK_UP || event.chKey == VK_DOWN;
    auto* parent = m_pParent ? static_cast<IContainerUI*>(m_pParent->GetInterface(L"IContainer")) : nullptr;
    if (event.Type != UIEVENT_KEYDOWN || !arrow || m_sGroupName.IsEmpty() || !parent) {
        CButtonUI::DoEvent(event);
        return;
    }
    // The options of this group beside this one, in order; hidden and disabled ones are skipped.
    std::vector<COptionUI*> tabs;
    for (int i = 0; i < parent->GetCount(); ++i) {
        auto* option = static_cast<COptionUI*>(parent->GetItemAt(i)->GetInterface(L"Option"));
        // This option is kept even when hidden or disabled, because its index is the starting
        // point of the move.
        if (option && (option == this || (option->m_sGroupName == m_sGroupName && option->IsVisible() && option->IsEnabled())))
            tabs.push_back(option);
    }
    auto it = std::find(tabs.begin(), tabs.end(), this);
    // With no other usable option the arrow key is swallowed and does not reach CButtonUI.
    if (tabs.size() < 2 || it == tabs.end()) return;
    size_t i = static_cast<size_t>(it - tabs.begin());
    bool forward = event.chKey == VK_RIGHT || event.chKey == VK_DOWN;
    // The index wraps at both ends: with three options, Left from 0 gives (0 + 3 - 1) % 3 = 2.
    // Adding the size first keeps the unsigned value from going below zero.
    COptionUI* next = tabs[forward ? (i + 1) % tabs.size() : (i + tabs.size() - 1) % tabs.size()];
    next->DoDefaultAction();
}

LPCTSTR COptionUI::GetGroup() const { return m_sGroupName; }

void COptionUI::SetGroup(LPCTSTR pStrGroupName)
{
    m_sGroupName = pStrGroupName;
}

bool COptionUI::IsSelected() const { return m_bSelected; }

void COptionUI::Selected(bool bSelected, bool bTriggerEvent)
{
    // An unchanged state ends here, so setting the same value twice sends no second notification.
    if (m_bSelected == bSelected) return;
    m_bSelected = bSelected;
    m_uButtonState = bSelected ? (m_uButtonState | UISTATE_SELECTED) : (m_uButtonState & ~UISTATE_SELECTED);
    Invalidate();
    // The group is found in the live tree each time, so no list can hold a destroyed option.
    if (bSelected && !m_sGroupName.IsEmpty() && m_pManager && m_pManager->GetRoot()) {
        GroupQuery q{m_pManager, m_sGroupName, {}};
        m_pManager->GetRoot()->FindControl(CollectGroup, &q, UIFIND_ALL);
        // Deselecting re-enters Selected with false, which skips the group search, so the
        // recursion is one level deep. The deselected options send their notifications before this
        // one does.
        for (COptionUI* other : q.options)
            if (other != this && other->IsSelected()) other->Selected(false, bTriggerEvent);
    }
    NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE);
    if (bSelected && !m_sGroupName.IsEmpty()) NotifyAccessibleEvent(EVENT_OBJECT_SELECTION);
    if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

LPCTSTR COptionUI::GetSelectedImage() const { return m_sSelectedImage; }
void COptionUI::SetSelectedImage(LPCTSTR p) { m_sSelectedImage = p; Invalidate(); }
LPCTSTR COptionUI::GetSelectedHotImage() const { return m_sSelectedHotImage; }
void COptionUI::SetSelectedHotImage(LPCTSTR p) { m_sSelectedHotImage = p; Invalidate(); }
void COptionUI::SetSelectedTextColor(DWORD dw) { m_dwSelectedTextColor = dw; }
DWORD COptionUI::GetSelectedTextColor() const { return m_dwSelectedTextColor; }
void COptionUI::SetSelectedBkColor(DWORD dw) { m_dwSelectedBkColor = dw; }
DWORD COptionUI::GetSelectedBkColor() const { return m_dwSelectedBkColor; }

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef COptionUI C;
    static const TAttributeSetter<C> table[] = {
        {L"group", [](C& c, LPCTSTR v) { c.SetGroup(v); }},
        {L"selected", [](C& c, LPCTSTR v) { c.Selected(ParseBool(v), false); }},
        {L"selectedimage", [](C& c, LPCTSTR v) { c.SetSelectedImage(v); }},
        {L"selectedhotimage", [](C& c, LPCTSTR v) { c.SetSelectedHotImage(v); }},
        {L"selectedtextcolor", [](C& c, LPCTSTR v) { c.SetSelectedTextColor(ParseColor(v)); }},
        {L"selectedbkcolor", [](C& c, LPCTSTR v) { c.SetSelectedBkColor(ParseColor(v)); }},
    };
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CButtonUI::SetAttribute(pstrName, pstrValue);
}

// Tries the hot selected image, then the selected image, then the plain button look; an image that
// is unset or fails to draw hands over to the next. The colour goes down first so that it shows
// behind the image, and a colour of 0 counts as not set.
void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected) {
        if (m_dwSelectedBkColor) CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor);
        if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.IsEmpty() && DrawImage(hDC, m_sSelectedHotImage)) return;
        if (!m_sSelectedImage.IsEmpty() && DrawImage(hDC, m_sSelectedImage)) return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    // A disabled option takes the CButtonUI path even when selected, so the selected colour does
    // not hide its disabled look.
    if (m_bSelected && m_dwSelectedTextColor && IsEnabled()) DrawLabelText(hDC, m_dwSelectedTextColor);
    else CButtonUI::PaintText(hDC);
}

} // namespace DuiLib
