/*
 * Holds child controls in order, owns them, and handles their layout, painting, hit testing,
 * visibility and scrolling. SetPos stores the rectangle and lays the children out; here each one
 * fills the content, while LayoutLinear stacks them in a row or column and uses ProcessScrollBar
 * to settle the bars before it places anything. Scrolling goes through SetScrollPos, which runs
 * SetPos again so that the children move. Adding, moving or removing a child calls NeedUpdate.
 */
#include <DuiLib/CContainerUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include <DuiLib/COptionUI.h>
#include <DuiLib/CScrollBarUI.h>
#include <oleacc.h>
#include "UIInternal.h"
#include "UIParse.h"
#include <algorithm>

namespace DuiLib {

namespace {

CControlUI* CALLBACK FindByName(CControlUI* pThis, LPVOID pData)
{
    return pThis->GetName() == static_cast<LPCTSTR>(pData) ? pThis : nullptr;
}

// Keeps drawing inside a rectangle for one scope.
class ClipScope {
public:
    ClipScope(HDC hDC, const RECT& rc) : m_hDC(hDC), m_nSaved(::SaveDC(hDC))
    {
        ::IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    }
    // Goes back to the exact level that SaveDC answered, so the narrower clip ends with the scope
    // and the next pass starts from the full one.
    ~ClipScope() { ::RestoreDC(m_hDC, m_nSaved); }
private:
    HDC m_hDC;
    int m_nSaved;
};

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    for (CControlUI* c : m_items) delete c;
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName)
{
    // The caller gets an untyped pointer and casts it back, so this name must yield the
    // IContainerUI part of the object, which can lie at another address than the object itself.
    if (pstrName && wcscmp(pstrName, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (pstrName && wcscmp(pstrName, L"Container") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

long CContainerUI::GetAccessibleRole() const
{
    // The first match wins: a root is the client area, a list item is a row, and a child of a list
    // item is a cell. Only then are the children searched for an option with a non-empty group,
    // which makes the container a tab list.
    if (!m_pParent) return ROLE_SYSTEM_CLIENT;
    if (const_cast<CContainerUI*>(this)->GetInterface(L"ListItem")) return ROLE_SYSTEM_ROW;
    if (m_pParent->GetInterface(L"ListItem")) return ROLE_SYSTEM_CELL;
    for (CControlUI* c : m_items) {
        auto* option = static_cast<COptionUI*>(c->GetInterface(L"Option"));
        if (option && *option->GetGroup()) return ROLE_SYSTEM_PAGETABLIST;
    }
    return ROLE_SYSTEM_GROUPING;
}

CDuiString CContainerUI::GetAccessibleName() const
{
    CDuiString name = CControlUI::GetAccessibleName();
    // A row without a name of its own borrows the first non-empty one among its cells: for "",
    // "Total" and "12" it answers "Total".
    if (name.IsEmpty() && GetAccessibleRole() == ROLE_SYSTEM_ROW) {
        for (CControlUI* c : m_items) {
            name = c->GetAccessibleName();
            if (!name.IsEmpty()) break;
        }
    }
    return name;
}

int CContainerUI::GetAccessibleChildCount() const { return static_cast<int>(m_items.size()); }

CControlUI* CContainerUI::GetAccessibleChild(int iIndex) const
{
    return iIndex >= 0 && iIndex < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(iIndex)] : nullptr;
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    return iIndex >= 0 && iIndex < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(iIndex)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    auto it = std::find(m_items.begin(), m_items.end(), pControl);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    int old = GetItemIndex(pControl);
    if (old < 0 || iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return false;
    // iIndex is the final position, counted after the erase: moving A to 2 in A B C D gives B C D
    // and then B C A D. The range test above keeps the insert valid.
    m_items.erase(m_items.begin() + old);
    m_items.insert(m_items.begin() + iIndex, pControl);
    NeedUpdate();
    return true;
}

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, static_cast<int>(m_items.size()));
}

// On true the container owns the control and will dispose of it; on false (null, the container
// itself, or already a child) ownership does not change.
bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl || pControl == this) return false;
    // Only a control that names this container as its parent can be among its items: the
    // search is skipped for the others, so adding thousands of rows stays linear.
    if (pControl->GetParent() == this && CContainerUI::GetItemIndex(pControl) >= 0) return false;
    iIndex = std::clamp(iIndex, 0, static_cast<int>(m_items.size()));
    // Room for a few children at once: a row of a list grew its list three times otherwise.
    if (m_items.capacity() == 0) m_items.reserve(4);
    m_items.insert(m_items.begin() + iIndex, pControl);
    if (m_pManager) m_pManager->InitControls(pControl, this);
    else pControl->SetManager(nullptr, this, false);
    pControl->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* pControl)
{
    int i = GetItemIndex(pControl);
    return i >= 0 && RemoveAt(i);
}

bool CContainerUI::RemoveAt(int iIndex)
{
    CControlUI* pControl = CContainerUI::GetItemAt(iIndex);
    if (!pControl) return false;
    m_items.erase(m_items.begin() + iIndex);
    // Deletion is left to the manager when there is one, so a control removed while it handles its
    // own event is not destroyed under that call. Without a manager it is deleted on the spot.
    if (m_pManager) m_pManager->AddDelayedCleanup(pControl);
    else delete pControl;
    NeedUpdate();
    return true;
}

// Works from the back, so no erase has to shift the remaining items, and calls the base RemoveAt,
// so an override in a derived class does not run for each child.
void CContainerUI::RemoveAll()
{
    while (!m_items.empty()) CContainerUI::RemoveAt(static_cast<int>(m_items.size()) - 1);
    SetScrollPos(SIZE{});
}

RECT CContainerUI::GetInset() const { return m_rcInset; }
void CContainerUI::SetInset(RECT rc) { m_rcInset = rc; NeedUpdate(); }
int CContainerUI::GetChildPadding() const { return m_iChildPadding; }
void CContainerUI::SetChildPadding(int i) { m_iChildPadding = std::clamp(i, 0, int(kMaxSkinLength)); NeedUpdate(); }
bool CContainerUI::IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool b) { m_bMouseChildEnabled = b; }

void CContainerUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // Children get IsVisible() and not bVisible, because a container that is switched on can still
    // be hidden by its own parent.
    for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible)
{
    CControlUI::SetInternVisible(bVisible);
    for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
}

void CContainerUI::SetMouseEnabled(bool bEnable)
{
    CControlUI::SetMouseEnabled(bEnable);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetMouseEnabled(bEnable);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetMouseEnabled(bEnable);
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    // The base class gets false so that Init does not run yet; it runs at the end, when the
    // children have their manager and have been initialised themselves.
    CControlUI::SetManager(pManager, pParent, false);
    for (CControlUI* c : m_items) c->SetManager(pManager, this, bInit);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(pManager, this, false);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(pManager, this, false);
    if (bInit && pManager) Init();
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    const bool hitTest = (uFlags & UIFIND_HITTEST) != 0;
    // pData is a POINT only in a hit test; in other searches it belongs to Proc and must not be
    // read here.
    const POINT* pt = static_cast<const POINT*>(pData);
    if (hitTest) {
        if (!::PtInRect(&m_rcItem, *pt)) return nullptr;
        // With mouse children off, the container answers for its whole area, scroll bars included,
        // or for nothing when its own mouse input is off too.
        if (!m_bMouseChildEnabled) return m_bMouseEnabled ? Proc(this, pData) : nullptr;
    }
    if (uFlags & UIFIND_ME_FIRST) {
        if (!hitTest || m_bMouseEnabled)
            if (CControlUI* r = Proc(this, pData)) return r;
    }
    for (CScrollBarUI* sb : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
        if (sb)
            if (CControlUI* r = sb->FindControl(Proc, pData, uFlags)) return r;

    RECT rcContent = GetContentRect();
    auto visit = [&](CControlUI* c) -> CControlUI* {
        // Children scrolled out of the content area cannot be hit.
        if (hitTest && !c->IsFloat() && !::PtInRect(&rcContent, *pt)) return nullptr;
        return c->FindControl(Proc, pData, uFlags);
    };
    // Among children painted in the same pass the last one lies on top, so a search for the
    // topmost control has to go backwards.
    if (uFlags & UIFIND_TOP_FIRST) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI* r = visit(*it)) return r;
    } else {
        for (CControlUI* c : m_items)
            if (CControlUI* r = visit(c)) return r;
    }
    if (!(uFlags & UIFIND_ME_FIRST) && (!hitTest || m_bMouseEnabled)) return Proc(this, pData);
    return nullptr;
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName)
{
    if (!pstrSubControlName || !*pstrSubControlName) return nullptr;
    return FindControl(FindByName, const_cast<LPTSTR>(pstrSubControlName), UIFIND_ALL | UIFIND_ME_FIRST);
}

void CContainerUI::DoEvent(TEventUI& event)
{
    // The vertical bar has priority; the wheel scrolls sideways only when that bar is missing,
    // hidden or disabled. If neither bar is usable, the event goes on to the base class.
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
            if (LOWORD(event.wParam) == SB_LINEUP) LineUp();
            else LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
            if (LOWORD(event.wParam) == SB_LINEUP) LineLeft();
            else LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // Has to come first, because the layout works from m_rcItem and not from rc.
    CControlUI::SetPos(rc, bNeedInvalidate);
    LayoutFill(m_rcItem);
}

// Paints in layers: the control itself, normal children clipped to the content, floating children
// clipped only to the container's rectangle, and the bars on top.
void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp;
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return;
    CControlUI::DoPaint(hDC, rcPaint);
    RECT rcContent = GetContentRect();
    RECT rcChildren;
    if (::IntersectRect(&rcChildren, &rcTemp, &rcContent)) {
        ClipScope clip(hDC, rcChildren);
        for (CControlUI* c : m_items) {
            if (!c->IsVisible() || c->IsFloat()) continue;
            RECT rcChild;
            // Rows outside the visible part are not painted at all.
            if (!::IntersectRect(&rcChild, &rcChildren, &c->GetPos())) continue;
            c->DoPaint(hDC, rcChildren);
        }
    }
    {
        // The content clip has ended with its scope; if it still held, it would cut off floating
        // children that reach into the inset.
        ClipScope clip(hDC, rcTemp);
        for (CControlUI* c : m_items) {
            if (!c->IsVisible() || !c->IsFloat()) continue;
            RECT rcChild;
            if (::IntersectRect(&rcChild, &rcTemp, &c->GetPos())) c->DoPaint(hDC, rcTemp);
        }
    }
    for (CScrollBarUI* sb : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
        if (sb && sb->IsVisible()) sb->DoPaint(hDC, rcPaint);
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CContainerUI C;
    // Each scroll bar attribute passes the other bar's present state along, so setting vscrollbar
    // does not switch hscrollbar off. Names not in the table go to CControlUI.
    static const TAttributeSetter<C> table[] = {
        {L"inset", [](C& c, LPCTSTR v) { c.SetInset(ParseRect(v)); }},
        {L"childpadding", [](C& c, LPCTSTR v) { c.SetChildPadding(ParseInt(v)); }},
        {L"mousechild", [](C& c, LPCTSTR v) { c.SetMouseChildEnabled(ParseBool(v)); }},
        {L"vscrollbar", [](C& c, LPCTSTR v) { c.EnableScrollBar(ParseBool(v), c.GetHorizontalScrollBar() != nullptr); }},
        {L"hscrollbar", [](C& c, LPCTSTR v) { c.EnableScrollBar(c.GetVerticalScrollBar() != nullptr, ParseBool(v)); }},
    };
    if (pstrName && !ApplyFromTable(table, *this, pstrName, pstrValue)) CControlUI::SetAttribute(pstrName, pstrValue);
}

SIZE CContainerUI::GetScrollPos() const
{
    return SIZE{m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollPos() : 0,
                m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const
{
    return SIZE{m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollRange() : 0,
                m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE szPos)
{
    SIZE old = GetScrollPos();
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollPos(szPos.cy);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
    // Read back from the bars, because the position they report is the one the layout uses. If it
    // did not change, there is no layout and no notification; a container without bars reports 0,
    // 0 and stops here.
    SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy) return;
    SetPos(m_rcItem, true);
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL);
}

void CContainerUI::ScrollBy(int dx, int dy)
{
    SIZE p = GetScrollPos();
    p.cx += dx;
    p.cy += dy;
    SetScrollPos(p);
}

int CContainerUI::LineStep(const CScrollBarUI* pScrollBar) const
{
    return pScrollBar ? pScrollBar->GetLineSize() : 8;
}

int CContainerUI::PageStep() const
{
    RECT rc = GetContentRect();
    return std::max<LONG>(rc.bottom - rc.top, 1);
}

void CContainerUI::LineUp() { ScrollBy(0, -LineStep(m_pVerticalScrollBar)); }
void CContainerUI::LineDown() { ScrollBy(0, LineStep(m_pVerticalScrollBar)); }
void CContainerUI::PageUp() { ScrollBy(0, -PageStep()); }
void CContainerUI::PageDown() { ScrollBy(0, PageStep()); }
void CContainerUI::LineLeft() { ScrollBy(-LineStep(m_pHorizontalScrollBar), 0); }
void CContainerUI::LineRight() { ScrollBy(LineStep(m_pHorizontalScrollBar), 0); }

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    auto toggle = [this](CScrollBarUI*& sb, bool enable, bool horizontal) {
        if (enable && !sb) {
            sb = new CScrollBarUI;
            sb->SetHorizontal(horizontal);
            sb->SetOwner(this);
            sb->SetManager(m_pManager, this, false);
            // Stays hidden until ProcessScrollBar finds something to scroll, so it takes no space
            // from the content meanwhile.
            sb->SetVisible(false);
        } else if (!enable && sb) {
            CScrollBarUI* old = sb;
            sb = nullptr;
            if (m_pManager) m_pManager->AddDelayedCleanup(old);
            else delete old;
        }
    };
    toggle(m_pVerticalScrollBar, bEnableVertical, false);
    toggle(m_pHorizontalScrollBar, bEnableHorizontal, true);
    NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }

RECT CContainerUI::GetContentRect() const
{
    RECT rc = m_rcItem;
    rc.left += Scale(m_rcInset.left);
    rc.top += Scale(m_rcInset.top);
    rc.right -= Scale(m_rcInset.right);
    rc.bottom -= Scale(m_rcInset.bottom);
    // Only a visible bar takes space, so a layout must let ProcessScrollBar settle visibility
    // before it relies on this rectangle.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) rc.right -= Scale(m_pVerticalScrollBar->GetFixedWidth());
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) rc.bottom -= Scale(m_pHorizontalScrollBar->GetFixedHeight());
    // Large insets can turn the rectangle inside out: with left 0, right 100 and insets of 60 the
    // edges are 60 and 40, so right is set to 60 and the content is empty.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired)
{
    // Measured from the insets alone, because GetContentRect also subtracts the bars, whose
    // visibility is only decided below.
    RECT rcInner = {rc.left + Scale(m_rcInset.left), rc.top + Scale(m_rcInset.top), rc.right - Scale(m_rcInset.right),
                    rc.bottom - Scale(m_rcInset.bottom)};
    if (m_pVerticalScrollBar) {
        int cy = rcInner.bottom - rcInner.top;
        // Only the overflow can be scrolled: 500 needed in 300 gives a range of 200, while 250 in
        // 300 gives 0 and hides the bar.
        int range = std::max(cyRequired - cy, 0);
        m_pVerticalScrollBar->SetVisible(range > 0);
        m_pVerticalScrollBar->SetScrollRange(range);
        int cx = Scale(m_pVerticalScrollBar->GetFixedWidth());
        m_pVerticalScrollBar->SetPos(RECT{rc.right - cx, rc.top, rc.right, rc.bottom}, false);
    }
    if (m_pHorizontalScrollBar) {
        int cx = rcInner.right - rcInner.left;
        int range = std::max(cxRequired - cx, 0);
        m_pHorizontalScrollBar->SetVisible(range > 0);
        m_pHorizontalScrollBar->SetScrollRange(range);
        int cy = Scale(m_pHorizontalScrollBar->GetFixedHeight());
        // Needs the vertical bar's visibility from above, so that the two bars do not overlap in
        // the corner.
        int right = rc.right - (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() ? Scale(m_pVerticalScrollBar->GetFixedWidth()) : 0);
        m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom - cy, right, rc.bottom}, false);
    }
}

void CContainerUI::SetFloatPos(int iIndex)
{
    CControlUI* c = CContainerUI::GetItemAt(iIndex);
    if (!c) return;
    SIZE xy = c->GetFixedXY();
    int cx = Scale(c->GetFixedWidth()), cy = Scale(c->GetFixedHeight());
    // Offsets count from the container's outer rectangle, without insets or scroll position, so
    // floating children stay put while the rest scrolls.
    RECT rc{m_rcItem.left + Scale(xy.cx), m_rcItem.top + Scale(xy.cy), 0, 0};
    // A size of 0 stretches the child to the container's edge: with left 100, right 500 and a
    // scaled offset of 20 it runs from 120 to 500.
    rc.right = cx > 0 ? rc.left + cx : m_rcItem.right;
    rc.bottom = cy > 0 ? rc.top + cy : m_rcItem.bottom;
    c->SetPos(rc, false);
}

void CContainerUI::LayoutFill(RECT)
{
    RECT rc = GetContentRect();
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        CControlUI* c = m_items[static_cast<size_t>(i)];
        if (!c->IsVisible()) continue;
        if (c->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        RECT pad = c->GetPadding();
        c->SetPos(RECT{rc.left + Scale(pad.left), rc.top + Scale(pad.top), rc.right - Scale(pad.right), rc.bottom - Scale(pad.bottom)}, false);
    }
}

// Makes two passes over the visible children that do not float: the first adds up what they need
// and sets the bars, the second places them in what the bars leave. The main and cross helpers
// pick the stacking axis and the other one, so the same code serves rows and columns.
void CContainerUI::LayoutLinear(RECT rc, bool bVertical)
{
    // Along the main axis: fixed children take their size, the rest share what is left.
    auto main = [bVertical](SIZE s) { return bVertical ? s.cy : s.cx; };
    auto cross = [bVertical](SIZE s) { return bVertical ? s.cx : s.cy; };
    auto clampMain = [&](CControlUI* c, int v) {
        int lo = Scale(bVertical ? c->GetMinHeight() : c->GetMinWidth());
        int hi = Scale(bVertical ? c->GetMaxHeight() : c->GetMaxWidth());
        // The minimum wins when the limits contradict each other: min 50 and max 30 give 50.
        return std::max(std::min(v, hi), lo);
    };
    auto clampCross = [&](CControlUI* c, int v) {
        int lo = Scale(bVertical ? c->GetMinWidth() : c->GetMinHeight());
        int hi = Scale(bVertical ? c->GetMaxWidth() : c->GetMaxHeight());
        return std::max(std::min(v, hi), lo);
    };
    auto padMain = [&](const RECT& p) { return Scale(bVertical ? p.top + p.bottom : p.left + p.right); };

    RECT rcInner = {rc.left + Scale(m_rcInset.left), rc.top + Scale(m_rcInset.top), rc.right - Scale(m_rcInset.right),
                    rc.bottom - Scale(m_rcInset.bottom)};
    SIZE szAvailable = {std::max<LONG>(rcInner.right - rcInner.left, 0), std::max<LONG>(rcInner.bottom - rcInner.top, 0)};
    int nAdjustable = 0, nVisible = 0, cxyFixed = 0, cxyMinAdjustable = 0;
    for (CControlUI* c : m_items) {
        if (!c->IsVisible() || c->IsFloat()) continue;
        SIZE sz = c->EstimateSize(szAvailable);
        int m = static_cast<int>(main(sz));
        // An estimate of 0 marks a child as adjustable. Only its minimum counts towards the
        // required length, so a bar appears when not even the minimum sizes fit.
        if (m == 0) {
            ++nAdjustable;
            cxyMinAdjustable += clampMain(c, 0);
        } else {
            cxyFixed += clampMain(c, m);
        }
        cxyFixed += padMain(c->GetPadding());
        ++nVisible;
    }
    if (nVisible > 1) cxyFixed += (nVisible - 1) * Scale(m_iChildPadding);
    int required = cxyFixed + cxyMinAdjustable;
    ProcessScrollBar(rc, bVertical ? 0 : required, bVertical ? required : 0);

    RECT rcContent = GetContentRect();
    SIZE szContent = {rcContent.right - rcContent.left, rcContent.bottom - rcContent.top};
    // Measured after the bars are settled. When space is short this is 0, and clampMain then lifts
    // the adjustable children to their minimum.
    int room = std::max(static_cast<int>(main(szContent)) - cxyFixed, 0);
    int share = nAdjustable > 0 ? room / nAdjustable : 0;
    // Integer division leaves a remainder, which the last adjustable child takes: a room of 100
    // for 3 children gives 33, 33 and 34.
    int lastShare = nAdjustable > 0 ? room - share * (nAdjustable - 1) : 0;
    SIZE scroll = GetScrollPos();
    // Scrolled by 50 with the content starting at 10, the first child begins at -40, before the
    // visible part.
    int pos = bVertical ? rcContent.top - scroll.cy : rcContent.left - scroll.cx;
    int iAdjust = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        CControlUI* c = m_items[static_cast<size_t>(i)];
        if (!c->IsVisible()) continue;
        if (c->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        RECT pad = c->GetPadding();
        pad = RECT{Scale(pad.left), Scale(pad.top), Scale(pad.right), Scale(pad.bottom)};
        // Uses the same szAvailable as the first pass, so the same children count as adjustable
        // and iAdjust meets nAdjustable - 1 at the last of them.
        SIZE sz = c->EstimateSize(szAvailable);
        int m = static_cast<int>(main(sz));
        if (m == 0) m = (iAdjust++ == nAdjustable - 1) ? lastShare : share;
        m = clampMain(c, m);
        int crossRoom = bVertical ? szContent.cx - pad.left - pad.right : szContent.cy - pad.top - pad.bottom;
        int x = static_cast<int>(cross(sz));
        // A child with no cross size, or one larger than the room, gets the full room; clampCross
        // can still raise it to its minimum.
        if (x == 0 || x > crossRoom) x = std::max(crossRoom, 0);
        x = clampCross(c, x);
        RECT rcChild;
        if (bVertical) {
            rcChild.left = rcContent.left + pad.left - scroll.cx;
            rcChild.top = pos + pad.top;
            rcChild.right = rcChild.left + x;
            rcChild.bottom = rcChild.top + m;
            pos = rcChild.bottom + pad.bottom + Scale(m_iChildPadding);
        } else {
            rcChild.left = pos + pad.left;
            rcChild.top = rcContent.top + pad.top - scroll.cy;
            rcChild.right = rcChild.left + m;
            rcChild.bottom = rcChild.top + x;
            pos = rcChild.right + pad.right + Scale(m_iChildPadding);
        }
        c->SetPos(rcChild, false);
    }
}

} // namespace DuiLib
