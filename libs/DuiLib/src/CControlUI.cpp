/*
 * Holds the state shared by controls and how it is laid out, painted, set from skin attributes and
 * shown to accessibility clients. Less common values live in an Extra block created on first
 * write; until then reads fall back to one shared set of defaults. Setters store a value and then
 * ask for a repaint or a new layout, requests that reach the window through m_pManager, so a
 * control must be attached with SetManager before they take effect. Input enters through Event,
 * passes the OnEvent hook and ends in DoEvent, which hands what it does not use to the parent.
 */
#include <DuiLib/CControlUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CControlAccessible.h"
#include "CControlExtra.h"
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "UIParse.h"
#include <oleacc.h>
#include <algorithm>

namespace DuiLib {

// m_bUpdateNeeded starts true so that a new control counts as not yet laid out until SetPos clears
// the flag.
CControlUI::CControlUI()
    : m_bVisible(true), m_bInternVisible(true), m_bEnabled(true), m_bMouseEnabled(true), m_bKeyboardEnabled(true),
      m_bFocused(false), m_bFloat(false), m_bUpdateNeeded(true), m_bInited(false)
{
}

CControlUI::~CControlUI()
{
    // A client may keep the object longer than the control lives; from now on it answers
    // that it is no longer connected.
    if (m_pAccessible) {
        // Detach has to come before Release: the release may destroy the object, and if a client
        // keeps it alive it must already have lost its pointer to this control.
        m_pAccessible->Detach();
        m_pAccessible->Release();
    }
}

// Reading does not allocate: a control without its own block answers from the shared defaults, for
// example a maximum width of 9999. A reference taken here before MakeExtra creates the block goes
// on showing those defaults.
const CControlUI::Extra& CControlUI::GetExtra() const
{
    static const Extra s_defaults;
    return m_pExtra ? *m_pExtra : s_defaults;
}

CControlUI::Extra& CControlUI::MakeExtra()
{
    if (!m_pExtra) m_pExtra = std::make_unique<Extra>();
    return *m_pExtra;
}

CDuiString CControlUI::GetName() const { return m_sName; }
void CControlUI::SetName(LPCTSTR pstrName) { m_sName = pstrName; }
LPCTSTR CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(LPCTSTR pstrName)
{
    // The match is case-sensitive, and a null or unknown name gives null.
    return pstrName && wcscmp(pstrName, L"Control") == 0 ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const { return m_pManager; }

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    m_pManager = pManager;
    m_pParent = pParent;
    // Manager and parent are in place before Init, since initialisation code may use both. Without
    // bInit, or with a null manager, the call only changes the links.
    if (bInit && m_pManager) Init();
}

CControlUI* CControlUI::GetParent() const { return m_pParent; }

CDuiString CControlUI::GetText() const { return m_sText; }

void CControlUI::SetText(LPCTSTR pstrText)
{
    // Setting the same text again stops here, so it causes neither a repaint nor a name change
    // event.
    if (m_sText == pstrText) return;
    m_sText = pstrText;
    Invalidate();
    // The text is the first source of GetAccessibleName, so a new text usually means a new name.
    NotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE);
}

DWORD CControlUI::GetBkColor() const { return m_dwBackColor; }
void CControlUI::SetBkColor(DWORD dw) { m_dwBackColor = dw; Invalidate(); }
DWORD CControlUI::GetBkColor2() const { return GetExtra().dwBackColor2; }
// The comparison keeps a write of the current value, such as the default 0, from allocating an
// Extra block; the repaint is asked for either way.
void CControlUI::SetBkColor2(DWORD dw) { if (dw != GetBkColor2()) MakeExtra().dwBackColor2 = dw; Invalidate(); }
LPCTSTR CControlUI::GetBkImage() const { return GetExtra().sBkImage; }
// An empty path is dropped when there is no Extra block, because the image already reads as empty.
// With a block it must be stored, or an earlier image could not be removed.
void CControlUI::SetBkImage(LPCTSTR pStrImage) { if (m_pExtra || (pStrImage && *pStrImage)) MakeExtra().sBkImage = pStrImage; Invalidate(); }
DWORD CControlUI::GetBorderColor() const { return GetExtra().dwBorderColor; }
void CControlUI::SetBorderColor(DWORD dw) { if (dw != GetBorderColor()) MakeExtra().dwBorderColor = dw; Invalidate(); }
DWORD CControlUI::GetFocusBorderColor() const { return GetExtra().dwFocusBorderColor; }
void CControlUI::SetFocusBorderColor(DWORD dw) { if (dw != GetFocusBorderColor()) MakeExtra().dwFocusBorderColor = dw; Invalidate(); }
int CControlUI::GetBorderSize() const { return GetExtra().nBorderSize; }

void CControlUI::SetBorderSize(int nSize)
{
    Extra& extra = MakeExtra();
    extra.nBorderSize = std::clamp(nSize, 0, 1000);
    // The uniform width and the per-side widths exclude each other: each overload clears the
    // other's value, so the last call decides which one GetBorderRect reports.
    extra.rcBorderSize = RECT{};
    Invalidate();
}

void CControlUI::SetBorderSize(RECT rc)
{
    // Sides are limited one by one: {-5, 2, 2000, 2} becomes {0, 2, 1000, 2}.
    auto c = [](LONG v) { return std::clamp<LONG>(v, 0, 1000); };
    Extra& extra = MakeExtra();
    extra.rcBorderSize = RECT{c(rc.left), c(rc.top), c(rc.right), c(rc.bottom)};
    extra.nBorderSize = 0;
    Invalidate();
}

RECT CControlUI::GetBorderRect() const
{
    const Extra& extra = GetExtra();
    // A uniform width is spread over the four sides. The single-side attributes build on this:
    // with a uniform 2, setting the left side to 5 reads {2, 2, 2, 2} and stores {5, 2, 2, 2}.
    if (extra.nBorderSize > 0) return RECT{extra.nBorderSize, extra.nBorderSize, extra.nBorderSize, extra.nBorderSize};
    return extra.rcBorderSize;
}

SIZE CControlUI::GetBorderRound() const { return GetExtra().cxyBorderRound; }
void CControlUI::SetBorderRound(SIZE cxy) { MakeExtra().cxyBorderRound = cxy; Invalidate(); }

const RECT& CControlUI::GetPos() const { return m_rcItem; }

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // An inverted rectangle collapses to an empty one at its left or top edge: left 50 with right
    // 40 gives right 50, so width and height are not negative.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    // Called while m_rcItem still holds the old place, so that what was drawn there is repainted;
    // the second call covers the new place.
    if (bNeedInvalidate) Invalidate();
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (bNeedInvalidate) Invalidate();
}

int CControlUI::GetWidth() const { return m_rcItem.right - m_rcItem.left; }
int CControlUI::GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
int CControlUI::GetX() const { return m_rcItem.left; }
int CControlUI::GetY() const { return m_rcItem.top; }
RECT CControlUI::GetPadding() const { return GetExtra().rcPadding; }
void CControlUI::SetPadding(RECT rc) { MakeExtra().rcPadding = rc; NeedParentUpdate(); }
SIZE CControlUI::GetFixedXY() const { return GetExtra().cXY; }
void CControlUI::SetFixedXY(SIZE sz) { MakeExtra().cXY = sz; NeedParentUpdate(); }
int CControlUI::GetFixedWidth() const { return m_cxyFixed.cx; }

void CControlUI::SetFixedWidth(int cx)
{
    // Negative input is ignored rather than raised to 0, so the earlier width stays. SetAttribute
    // passes -1 as the second argument of ParseInt for this reason to have an effect here.
    if (cx < 0) return;
    m_cxyFixed.cx = std::min(cx, int(kMaxSkinLength));
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const { return m_cxyFixed.cy; }

void CControlUI::SetFixedHeight(int cy)
{
    if (cy < 0) return;
    m_cxyFixed.cy = std::min(cy, int(kMaxSkinLength));
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy, bool bAlsoMinHeight)
{
    SetFixedHeight(cy);
    if (bAlsoMinHeight && cy >= 0) SetMinHeight(cy);
}

int CControlUI::GetMinWidth() const { return GetExtra().cxyMin.cx; }
void CControlUI::SetMinWidth(int cx) { if (cx >= 0) { MakeExtra().cxyMin.cx = std::min(cx, int(kMaxSkinLength)); NeedParentUpdate(); } }
int CControlUI::GetMaxWidth() const { return GetExtra().cxyMax.cx; }
void CControlUI::SetMaxWidth(int cx) { if (cx >= 0) { MakeExtra().cxyMax.cx = std::min(cx, int(kMaxSkinLength)); NeedParentUpdate(); } }
int CControlUI::GetMinHeight() const { return GetExtra().cxyMin.cy; }
void CControlUI::SetMinHeight(int cy) { if (cy >= 0) { MakeExtra().cxyMin.cy = std::min(cy, int(kMaxSkinLength)); NeedParentUpdate(); } }
int CControlUI::GetMaxHeight() const { return GetExtra().cxyMax.cy; }
void CControlUI::SetMaxHeight(int cy) { if (cy >= 0) { MakeExtra().cxyMax.cy = std::min(cy, int(kMaxSkinLength)); NeedParentUpdate(); } }
bool CControlUI::IsFloat() const { return m_bFloat; }
void CControlUI::SetFloat(bool bFloat) { m_bFloat = bFloat; NeedParentUpdate(); }

SIZE CControlUI::EstimateSize(SIZE)
{
    // Fixed sizes are stored unscaled and scaled on each call, so a changed scale needs no
    // rewriting of them: 100 gives 150 at a scale of 150 percent. The available size is not
    // considered.
    return SIZE{Scale(m_cxyFixed.cx), Scale(m_cxyFixed.cy)};
}

CDuiString CControlUI::GetToolTip() const { return GetExtra().sToolTip; }
void CControlUI::SetToolTip(LPCTSTR pstrText) { if (m_pExtra || (pstrText && *pstrText)) MakeExtra().sToolTip = pstrText; }
const CDuiString& CControlUI::GetUserData() const { return GetExtra().sUserData; }
void CControlUI::SetUserData(LPCTSTR pstrText) { if (m_pExtra || (pstrText && *pstrText)) MakeExtra().sUserData = pstrText; }
UINT_PTR CControlUI::GetTag() const { return GetExtra().pTag; }
void CControlUI::SetTag(UINT_PTR pTag) { if (m_pExtra || pTag) MakeExtra().pTag = pTag; }

// Two independent switches: SetVisible sets the first and SetInternVisible the second, and the
// control shows only while both are on.
bool CControlUI::IsVisible() const { return m_bVisible && m_bInternVisible; }

void CControlUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible) return;
    // Taken before the change so that only a real change is announced. If m_bInternVisible is off,
    // the control stays hidden whatever bVisible says, and neither layout nor event follows.
    bool wasVisible = IsVisible();
    m_bVisible = bVisible;
    // A control being hidden gives up the focus, or keys would still go to something the user
    // cannot see.
    if (m_bFocused && !bVisible && m_pManager) m_pManager->SetFocus(nullptr);
    if (wasVisible != IsVisible()) {
        NeedParentUpdate();
        NotifyAccessibleEvent(bVisible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
    }
}

void CControlUI::SetInternVisible(bool bVisible)
{
    // Unlike SetVisible, this asks for no layout and raises no accessibility event; a caller that
    // needs them has to request them.
    m_bInternVisible = bVisible;
    if (!bVisible && m_bFocused && m_pManager) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return m_bEnabled; }

void CControlUI::SetEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    Invalidate();
    // GetAccessibleState reports a disabled control as unavailable, so clients that remember the
    // state must be told.
    NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE);
}

bool CControlUI::IsMouseEnabled() const { return m_bMouseEnabled; }
void CControlUI::SetMouseEnabled(bool bEnable) { m_bMouseEnabled = bEnable; }
bool CControlUI::IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool bEnable) { m_bKeyboardEnabled = bEnable; }
bool CControlUI::IsFocused() const { return m_bFocused; }

void CControlUI::SetFocus()
{
    // m_bFocused is not touched here; it changes when the set-focus and kill-focus events arrive
    // in DoEvent.
    if (m_pManager) m_pManager->SetFocus(this);
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    // pData is read as a POINT only when UIFIND_HITTEST is set, so a caller using that flag must
    // pass one. PtInRect leaves out the right and bottom edges: a control from 10 to 110 is hit at
    // 109 but not at 110.
    if ((uFlags & UIFIND_HITTEST) && (!m_bMouseEnabled || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData))))
        return nullptr;
    return Proc(this, pData);
}

void CControlUI::Invalidate()
{
    if (!IsVisible() || !m_pManager) return;
    RECT rc = m_rcItem;
    // An empty rectangle, such as that of a control not yet placed, has nothing to repaint.
    if (rc.right > rc.left && rc.bottom > rc.top) m_pManager->Invalidate(rc);
}

bool CControlUI::IsUpdateNeeded() const { return m_bUpdateNeeded; }

void CControlUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
    if (m_pManager) m_pManager->NeedUpdate();
}

// A child's size, padding or visibility affects how its parent arranges the children, so the
// parent is the one marked. A root has none and marks itself.
void CControlUI::NeedParentUpdate()
{
    if (m_pParent) m_pParent->NeedUpdate();
    else NeedUpdate();
}

void CControlUI::Init()
{
    if (m_bInited) return;
    // Set before the work starts, so that a call to Init from within DoInit or an OnInit handler
    // returns at once. DoInit runs first, so handlers see a control that has finished its own
    // setup.
    m_bInited = true;
    DoInit();
    OnInit(this);
}

void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event)
{
    // A handler that makes OnEvent return false ends the processing: neither DoEvent nor, through
    // it, the parent sees the event.
    if (OnEvent(&event)) DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
        return;
    // The parent's DoEvent is called directly, not its Event, so its OnEvent handlers do not see
    // events passed up this way.
    default:
        // Whatever the control does not use goes up: the wheel scrolls the enclosing container.
        if (m_pParent) m_pParent->DoEvent(event);
        return;
    }
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    typedef CControlUI C;
    // Built once and shared by all controls; the lambdas capture nothing and receive the control
    // as an argument.
    static const TAttributeSetter<C> table[] = {
        {L"name", [](C& c, LPCTSTR v) { c.SetName(v); }},
        {L"text", [](C& c, LPCTSTR v) { c.SetText(v); }},
        {L"tooltip", [](C& c, LPCTSTR v) { c.SetToolTip(v); }},
        {L"userdata", [](C& c, LPCTSTR v) { c.SetUserData(v); }},
        {L"tag", [](C& c, LPCTSTR v) { c.SetTag(static_cast<UINT_PTR>(ParseLength(v))); }},
        {L"pos", [](C& c, LPCTSTR v) {
             // Right and bottom are edges, not sizes: left 10, top 20, right 110, bottom 50 gives
             // the offset 10,20 and a fixed size of 100 by 30.
             RECT rc = ParseRect(v);
             c.SetFixedXY(SIZE{rc.left, rc.top});
             // SetFixedWidth ignores negative values, so without the limit an inverted rectangle
             // would leave the old width in place instead of setting 0.
             c.SetFixedWidth(std::max<LONG>(rc.right - rc.left, 0));
             c.SetFixedHeight(std::max<LONG>(rc.bottom - rc.top, 0));
         }},
        {L"float", [](C& c, LPCTSTR v) { c.SetFloat(ParseBool(v)); }},
        {L"padding", [](C& c, LPCTSTR v) { c.SetPadding(ParseRect(v)); }},
        {L"width", [](C& c, LPCTSTR v) { c.SetFixedWidth(ParseInt(v, -1)); }},
        {L"height", [](C& c, LPCTSTR v) { c.SetFixedHeight(ParseInt(v, -1)); }},
        {L"minwidth", [](C& c, LPCTSTR v) { c.SetMinWidth(ParseInt(v, -1)); }},
        {L"minheight", [](C& c, LPCTSTR v) { c.SetMinHeight(ParseInt(v, -1)); }},
        {L"maxwidth", [](C& c, LPCTSTR v) { c.SetMaxWidth(ParseInt(v, -1)); }},
        {L"maxheight", [](C& c, LPCTSTR v) { c.SetMaxHeight(ParseInt(v, -1)); }},
        {L"bkcolor", [](C& c, LPCTSTR v) { c.SetBkColor(ParseColor(v)); }},
        {L"bkcolor1", [](C& c, LPCTSTR v) { c.SetBkColor(ParseColor(v)); }},
        {L"bkcolor2", [](C& c, LPCTSTR v) { c.SetBkColor2(ParseColor(v)); }},
        {L"bkimage", [](C& c, LPCTSTR v) { c.SetBkImage(v); }},
        {L"bordercolor", [](C& c, LPCTSTR v) { c.SetBorderColor(ParseColor(v)); }},
        {L"focusbordercolor", [](C& c, LPCTSTR v) { c.SetFocusBorderColor(ParseColor(v)); }},
        {L"bordersize", [](C& c, LPCTSTR v) {
             // A comma selects the overload with one width per side; a single number sets the
             // uniform width, which rounded borders need.
             if (wcschr(v, L',')) c.SetBorderSize(ParseRect(v));
             else c.SetBorderSize(ParseLength(v));
         }},
        {L"leftbordersize", [](C& c, LPCTSTR v) { RECT r = c.GetBorderRect(); r.left = ParseLength(v); c.SetBorderSize(r); }},
        {L"topbordersize", [](C& c, LPCTSTR v) { RECT r = c.GetBorderRect(); r.top = ParseLength(v); c.SetBorderSize(r); }},
        {L"rightbordersize", [](C& c, LPCTSTR v) { RECT r = c.GetBorderRect(); r.right = ParseLength(v); c.SetBorderSize(r); }},
        {L"bottombordersize", [](C& c, LPCTSTR v) { RECT r = c.GetBorderRect(); r.bottom = ParseLength(v); c.SetBorderSize(r); }},
        {L"borderround", [](C& c, LPCTSTR v) { c.SetBorderRound(ParseSize(v)); }},
        {L"visible", [](C& c, LPCTSTR v) { c.SetVisible(ParseBool(v)); }},
        {L"enabled", [](C& c, LPCTSTR v) { c.SetEnabled(ParseBool(v)); }},
        {L"mouse", [](C& c, LPCTSTR v) { c.SetMouseEnabled(ParseBool(v)); }},
        {L"keyboard", [](C& c, LPCTSTR v) { c.SetKeyboardEnabled(ParseBool(v)); }},
    };
    if (pstrName) ApplyFromTable(table, *this, pstrName, pstrValue);
}

void CControlUI::ApplyAttributeList(LPCTSTR pstrList)
{
    // Attributes are applied in list order, so for a plain value given twice the later one stays.
    for (auto& [name, value] : ParseAttributeList(pstrList)) SetAttribute(name, value);
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcVisible;
    if (!::IntersectRect(&rcVisible, &rcPaint, &m_rcItem)) return;
    // Layers go from back to front, each over the one before; the border comes last so that images
    // and text do not cover it.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    // A keyboard user must see where the focus is, also on controls the skin gives no focus look.
    if (m_bFocused && m_pManager && m_pManager->ShowsFocusCues() && !GetFocusBorderColor() &&
        (GetControlFlags() & UIFLAG_TABSTOP)) {
        RECT rc = m_rcItem;
        ::InflateRect(&rc, -2, -2);
        // The inset takes 4 pixels from each dimension, so a control 4 pixels wide or narrower has
        // no room for the focus rectangle.
        if (rc.right > rc.left && rc.bottom > rc.top) ::DrawFocusRect(hDC, &rc);
    }
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // Colour 0 means no background. The second colour matters only together with a first one, and
    // then turns the fill into a gradient.
    if (!m_dwBackColor) return;
    if (DWORD dwBackColor2 = GetBkColor2()) CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, dwBackColor2, true);
    else CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (m_pExtra && !m_pExtra->sBkImage.IsEmpty()) DrawImage(hDC, m_pExtra->sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    if (!m_pExtra) return;
    const Extra& extra = *m_pExtra;
    // The focus colour replaces the normal one only when it is set; a control with only a focus
    // colour shows a border just while it has the focus.
    DWORD color = (m_bFocused && extra.dwFocusBorderColor) ? extra.dwFocusBorderColor : extra.dwBorderColor;
    if (!color) return;
    RECT widths = GetBorderRect();
    widths = RECT{Scale(widths.left), Scale(widths.top), Scale(widths.right), Scale(widths.bottom)};
    // Rounded corners need a uniform width and a radius in both directions; per-side widths are
    // drawn as a plain rectangle even if a radius is set.
    if (extra.nBorderSize > 0 && extra.cxyBorderRound.cx > 0 && extra.cxyBorderRound.cy > 0) {
        CRenderEngine::DrawRoundBorder(hDC, m_rcItem, Scale(extra.nBorderSize), extra.cxyBorderRound, color);
        return;
    }
    CRenderEngine::DrawBorder(hDC, m_rcItem, widths, color);
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    // Images are drawn from the paint functions, inside the paint's clipping.
    RECT rcPaint = m_rcItem;
    // If the clip box cannot be read, the whole control counts as the area to paint.
    if (::GetClipBox(hDC, &rcPaint) == ERROR) rcPaint = m_rcItem;
    return CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, rcPaint, pStrImage, pStrModify);
}

long CControlUI::GetAccessibleRole() const
{
    // The control without a parent stands for the window's client area; any other is a graphic
    // unless its class says otherwise.
    return m_pParent ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_CLIENT;
}

CDuiString CControlUI::GetAccessibleName() const
{
    // The sources are tried in order: the text without its markup, then the tooltip and, for the
    // root only, the window title. A title longer than 255 characters is cut to fit the buffer.
    CDuiString name = CRenderEngine::PlainText(GetText());
    if (name.IsEmpty()) name = GetToolTip();
    if (name.IsEmpty() && !m_pParent && m_pManager && m_pManager->GetPaintWindow()) {
        wchar_t title[256] = {};
        ::GetWindowTextW(m_pManager->GetPaintWindow(), title, 256);
        name = title;
    }
    return name;
}

CDuiString CControlUI::GetAccessibleValue() const { return CDuiString(); }
CDuiString CControlUI::GetAccessibleDescription() const { return CDuiString(); }

DWORD CControlUI::GetAccessibleState() const
{
    DWORD state = 0;
    // A control's own flags say nothing about its containers, so the walk goes up to the root: an
    // enabled button in a disabled panel is reported as unavailable.
    for (const CControlUI* p = this; p; p = p->GetParent()) {
        if (!p->IsVisible()) state |= STATE_SYSTEM_INVISIBLE;
        if (!p->IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    }
    // Under a modal window the whole window is out of reach, for the mouse as for a reader.
    HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    if (hWnd && !::IsWindowEnabled(hWnd)) state |= STATE_SYSTEM_UNAVAILABLE;
    // Tested after the walk and the window check, because it depends on the final unavailable and
    // invisible bits.
    if ((GetControlFlags() & UIFLAG_TABSTOP) && IsKeyboardEnabled() && !(state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)))
        state |= STATE_SYSTEM_FOCUSABLE;
    if (IsFocused()) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

CDuiString CControlUI::GetDefaultAction() const { return CDuiString(); }
bool CControlUI::DoDefaultAction() { return false; }
int CControlUI::GetAccessibleChildCount() const { return 0; }
CControlUI* CControlUI::GetAccessibleChild(int) const { return nullptr; }

IAccessible* CControlUI::GetAccessible()
{
    if (!m_pAccessible) {
        // Created on first request and kept until the destructor releases it. The caller gets no
        // reference of its own and must add one before passing the pointer on. Ids are shared
        // across all controls and start at 1, so their negated form cannot be mistaken for
        // CHILDID_SELF.
        static LONG s_nLastId = 0;
        m_pAccessible = new CControlAccessible(this, ::InterlockedIncrement(&s_nLastId));
    }
    return m_pAccessible;
}

LONG CControlUI::GetAccessibleId()
{
    GetAccessible();
    return m_pAccessible->GetId();
}

void CControlUI::NotifyAccessibleEvent(DWORD dwEvent)
{
    if (m_pManager) m_pManager->NotifyAccessibleEvent(dwEvent, this);
}

bool CControlUI::PerformClick()
{
    // The state includes hidden or disabled ancestors and a disabled window, so a click is refused
    // wherever the mouse could not deliver one.
    if (!m_pManager || (GetAccessibleState() & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE))) return false;
    if (GetControlFlags() & UIFLAG_TABSTOP) SetFocus();
    // The centre of the control serves as the mouse position: {10, 20, 110, 50} gives 60,35.
    POINT pt = {(m_rcItem.left + m_rcItem.right) / 2, (m_rcItem.top + m_rcItem.bottom) / 2};
    for (int type : {UIEVENT_BUTTONDOWN, UIEVENT_BUTTONUP}) {
        TEventUI ev;
        ev.Type = type;
        ev.pSender = this;
        ev.ptMouse = pt;
        // The button flag is set for the press and clear for the release, as in real mouse
        // messages, where the button is already up by then.
        ev.wParam = type == UIEVENT_BUTTONDOWN ? MK_LBUTTON : 0;
        ev.dwTimestamp = ::GetTickCount();
        // Removal is deferred until the message being handled returns, so the control is
        // still here for the release even when its press removed it.
        Event(ev);
    }
    // Reports that press and release were delivered, not that a handler did anything with them.
    return true;
}

int CControlUI::Scale(int nValue) const
{
    // Without a manager there is no scale to apply, so the value is returned unchanged.
    return m_pManager ? m_pManager->ScaleValue(nValue) : nValue;
}

} // namespace DuiLib
