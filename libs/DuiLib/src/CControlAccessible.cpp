/*
 * Answers accessibility queries about one control by turning a client's child id into a CControlUI
 * and reading that control's accessible properties. Entry points that take a child id clear their
 * outputs, check that m_pControl is still attached, call Resolve, and then convert the result to a
 * string, number or object. Control objects handed to a client are the controls' own cached ones,
 * so each gets an extra reference on the way out. Focus changes and default actions go through the
 * window's paint manager.
 */
#include "CControlAccessible.h"
#include <DuiLib/COptionUI.h>
#include <DuiLib/CPaintManagerUI.h>

namespace DuiLib {

namespace {

HRESULT TextToBstr(const CDuiString& text, BSTR* pOut)
{
    return Handles::AccessibleObject::ToBstr(text.GetData(), static_cast<size_t>(text.GetLength()), pOut);
}

// Self as CHILDID_SELF, any other control as its own object.
void ToVariant(CControlUI* pTarget, CControlUI* pSelf, VARIANT* pOut)
{
    ::VariantInit(pOut);
    // A null target leaves the variant VT_EMPTY, which get_accFocus reads as nothing found.
    if (!pTarget) return;
    if (pTarget == pSelf) {
        pOut->vt = VT_I4;
        pOut->lVal = CHILDID_SELF;
        return;
    }
    IAccessible* acc = pTarget->GetAccessible();
    if (!acc) return;
    // GetAccessible lends the reference the control owns; the client will release one, so it needs
    // its own.
    acc->AddRef();
    pOut->vt = VT_DISPATCH;
    pOut->pdispVal = acc;
}

bool IsInside(CControlUI* pControl, CControlUI* pAncestor)
{
    // The walk starts at the control itself, so a control counts as inside itself. get_accFocus
    // relies on this to answer CHILDID_SELF when its own control has the focus.
    for (CControlUI* p = pControl; p; p = p->GetParent())
        if (p == pAncestor) return true;
    return false;
}

// Gives -1 both for a root control and for one its parent does not list among its accessible
// children; pParent is set in either case and is null only for the root.
int IndexInParent(CControlUI* pControl, CControlUI*& pParent)
{
    pParent = pControl->GetParent();
    if (!pParent) return -1;
    for (int i = 0, n = pParent->GetAccessibleChildCount(); i < n; ++i)
        if (pParent->GetAccessibleChild(i) == pControl) return i;
    return -1;
}

} // namespace

CControlAccessible::CControlAccessible(CControlUI* pControl, LONG nId) : m_pControl(pControl), m_nId(nId) {}

CControlUI* CControlAccessible::FindById(CControlUI* pRoot, LONG nId)
{
    if (!pRoot) return nullptr;
    // Only controls that were ever asked for carry an id, so only those can match.
    std::vector<CControlUI*> stack{pRoot};
    while (!stack.empty()) {
        CControlUI* c = stack.back();
        stack.pop_back();
        // HasAccessible must come first: GetAccessibleId creates a missing object, so asking it
        // alone would give a new id to every control the search visits.
        if (c->HasAccessible() && c->GetAccessibleId() == nId) return c;
        // Pushed last to first so that the first child is popped first: children 0, 1, 2 go on as
        // 2, 1, 0, which gives a depth-first search in child order.
        for (int i = c->GetAccessibleChildCount() - 1; i >= 0; --i)
            if (CControlUI* child = c->GetAccessibleChild(i)) stack.push_back(child);
    }
    return nullptr;
}

CControlUI* CControlAccessible::Resolve(const VARIANT& varChild) const
{
    // Only VT_I4 is accepted; a variant of any other type, an empty one included, resolves to null
    // and the callers report E_INVALIDARG.
    if (!m_pControl || varChild.vt != VT_I4) return nullptr;
    LONG id = varChild.lVal;
    if (id == CHILDID_SELF) return m_pControl;
    // Child ids count from 1 and accessible children from 0: with three children, id 3 gives index
    // 2 and id 4 gives null.
    if (id > 0) return id <= m_pControl->GetAccessibleChildCount() ? m_pControl->GetAccessibleChild(id - 1) : nullptr;
    // Id -7 looks for object id 7, and only at or below this control; the same id asked of a
    // sibling's object is not found.
    return FindById(m_pControl, -id);
}

STDMETHODIMP CControlAccessible::get_accParent(IDispatch** ppdispParent)
{
    if (!ppdispParent) return E_POINTER;
    *ppdispParent = nullptr;
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    if (CControlUI* parent = m_pControl->GetParent()) {
        *ppdispParent = parent->GetAccessible();
        if (*ppdispParent) (*ppdispParent)->AddRef();
        return *ppdispParent ? S_OK : S_FALSE;
    }
    // The root's parent is the window itself, as the system describes it.
    CPaintManagerUI* pManager = m_pControl->GetManager();
    HWND hWnd = pManager ? pManager->GetPaintWindow() : nullptr;
    if (!hWnd) return S_FALSE;
    return ::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(ppdispParent));
}

STDMETHODIMP CControlAccessible::get_accChildCount(long* pcountChildren)
{
    if (!pcountChildren) return E_POINTER;
    *pcountChildren = 0;
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    *pcountChildren = m_pControl->GetAccessibleChildCount();
    return S_OK;
}

STDMETHODIMP CControlAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!ppdispChild) return E_POINTER;
    *ppdispChild = nullptr;
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    // CHILDID_SELF yields this same object, and a negative id can reach a descendant at any depth,
    // not just a direct child.
    CControlUI* target = Resolve(varChild);
    if (!target) return E_INVALIDARG;
    *ppdispChild = target->GetAccessible();
    if (*ppdispChild) (*ppdispChild)->AddRef();
    return *ppdispChild ? S_OK : E_OUTOFMEMORY;
}

// Declares the target in the calling method and returns from that method on failure, so it has to
// stand as a statement of its own and not under an unbraced if. The detached check comes first
// because Resolve gives null in that case too, and the client must be able to tell the two errors
// apart.
#define DUI_RESOLVE_OR_FAIL(target, varChild)                  \
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;               \
    CControlUI* target = Resolve(varChild);                     \
    if (!target) return E_INVALIDARG

STDMETHODIMP CControlAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    // Cleared before the first possible return, so that a failed call does not leave the client a
    // stray string pointer to free.
    if (pszName) *pszName = nullptr;
    DUI_RESOLVE_OR_FAIL(target, varChild);
    return TextToBstr(target->GetAccessibleName(), pszName);
}

STDMETHODIMP CControlAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    if (pszValue) *pszValue = nullptr;
    DUI_RESOLVE_OR_FAIL(target, varChild);
    return TextToBstr(target->GetAccessibleValue(), pszValue);
}

STDMETHODIMP CControlAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (pszDescription) *pszDescription = nullptr;
    DUI_RESOLVE_OR_FAIL(target, varChild);
    return TextToBstr(target->GetAccessibleDescription(), pszDescription);
}

STDMETHODIMP CControlAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole) return E_POINTER;
    ::VariantInit(pvarRole);
    DUI_RESOLVE_OR_FAIL(target, varChild);
    pvarRole->vt = VT_I4;
    pvarRole->lVal = target->GetAccessibleRole();
    return S_OK;
}

STDMETHODIMP CControlAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState) return E_POINTER;
    ::VariantInit(pvarState);
    DUI_RESOLVE_OR_FAIL(target, varChild);
    pvarState->vt = VT_I4;
    pvarState->lVal = static_cast<LONG>(target->GetAccessibleState());
    return S_OK;
}

STDMETHODIMP CControlAccessible::get_accFocus(VARIANT* pvarChild)
{
    if (!pvarChild) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    CPaintManagerUI* pManager = m_pControl->GetManager();
    CControlUI* focus = pManager ? pManager->GetFocus() : nullptr;
    // Focus elsewhere in the window leaves the variant empty and gives S_FALSE; a focused
    // descendant at any depth is returned as its own object.
    if (focus && IsInside(focus, m_pControl)) ToVariant(focus, m_pControl, pvarChild);
    return pvarChild->vt == VT_EMPTY ? S_FALSE : S_OK;
}

STDMETHODIMP CControlAccessible::get_accSelection(VARIANT* pvarChildren)
{
    if (!pvarChildren) return E_POINTER;
    ::VariantInit(pvarChildren);
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    for (int i = 0, n = m_pControl->GetAccessibleChildCount(); i < n; ++i) {
        CControlUI* child = m_pControl->GetAccessibleChild(i);
        // The scan covers direct accessible children and stops at the first selected one.
        if (child && (child->GetAccessibleState() & STATE_SYSTEM_SELECTED)) {
            ToVariant(child, m_pControl, pvarChildren);
            return S_OK;
        }
    }
    return S_FALSE;
}

STDMETHODIMP CControlAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (pszDefaultAction) *pszDefaultAction = nullptr;
    DUI_RESOLVE_OR_FAIL(target, varChild);
    return TextToBstr(target->GetDefaultAction(), pszDefaultAction);
}

STDMETHODIMP CControlAccessible::accSelect(long flagsSelect, VARIANT varChild)
{
    DUI_RESOLVE_OR_FAIL(target, varChild);
    CPaintManagerUI* pManager = target->GetManager();
    if (!pManager) return E_FAIL;
    bool done = false;
    // Focus and selection are separate bits, so one call may ask for both: the focus moves at
    // once, while the selection is posted.
    if (flagsSelect & SELFLAG_TAKEFOCUS) {
        if (!(target->GetAccessibleState() & STATE_SYSTEM_FOCUSABLE)) return E_INVALIDARG;
        target->SetFocus();
        done = true;
    }
    if (flagsSelect & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION)) {
        // Choosing a tab is what clicking it does, with whatever the window attaches to that.
        if (!target->GetInterface(L"Option") || !(target->GetAccessibleState() & STATE_SYSTEM_SELECTABLE)) return E_INVALIDARG;
        if (!pManager->PostDefaultAction(target)) return E_FAIL;
        done = true;
    }
    // Flags that ask for neither, such as zero or SELFLAG_REMOVESELECTION alone, end here as
    // E_INVALIDARG.
    return done ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CControlAccessible::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    DUI_RESOLVE_OR_FAIL(target, varChild);
    RECT rc = target->GetPos();
    CPaintManagerUI* pManager = target->GetManager();
    POINT origin = {rc.left, rc.top};
    // Control rectangles are in client coordinates and the client expects screen ones. With the
    // client area at 300,200, a control at {10, 20, 110, 50} is reported at 310,220 with size 100
    // by 30.
    if (pManager && pManager->GetPaintWindow()) ::ClientToScreen(pManager->GetPaintWindow(), &origin);
    *pxLeft = origin.x;
    *pyTop = origin.y;
    *pcxWidth = rc.right - rc.left;
    *pcyHeight = rc.bottom - rc.top;
    return S_OK;
}

STDMETHODIMP CControlAccessible::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    if (!pvarEndUpAt) return E_POINTER;
    ::VariantInit(pvarEndUpAt);
    DUI_RESOLVE_OR_FAIL(start, varStart);
    CControlUI* found = nullptr;
    switch (navDir) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD: {
        int n = start->GetAccessibleChildCount();
        if (n > 0) found = start->GetAccessibleChild(navDir == NAVDIR_FIRSTCHILD ? 0 : n - 1);
        break;
    }
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS:
    case NAVDIR_RIGHT:
    case NAVDIR_LEFT:
    case NAVDIR_DOWN:
    case NAVDIR_UP: {
        // Siblings in reading order; the spatial directions follow it as well.
        CControlUI* parent = nullptr;
        int i = IndexInParent(start, parent);
        // A root, or a control its parent does not list, has no siblings to move to and ends as
        // S_FALSE.
        if (i < 0) break;
        bool forward = navDir == NAVDIR_NEXT || navDir == NAVDIR_RIGHT || navDir == NAVDIR_DOWN;
        int j = forward ? i + 1 : i - 1;
        // There is no wrapping: from the last of three children i is 2, so going forward gives 3,
        // which is refused.
        if (j >= 0 && j < parent->GetAccessibleChildCount()) found = parent->GetAccessibleChild(j);
        break;
    }
    default: return E_INVALIDARG;
    }
    if (!found) return S_FALSE;
    // Navigation never answers CHILDID_SELF: the end is another object.
    IAccessible* acc = found->GetAccessible();
    if (!acc) return E_OUTOFMEMORY;
    acc->AddRef();
    pvarEndUpAt->vt = VT_DISPATCH;
    pvarEndUpAt->pdispVal = acc;
    return S_OK;
}

STDMETHODIMP CControlAccessible::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_pControl) return CO_E_OBJNOTCONNECTED;
    CPaintManagerUI* pManager = m_pControl->GetManager();
    if (!pManager || !pManager->GetPaintWindow()) return S_FALSE;
    POINT pt = {xLeft, yTop};
    ::ScreenToClient(pManager->GetPaintWindow(), &pt);
    if (!::PtInRect(&m_pControl->GetPos(), pt)) return S_FALSE;
    // The manager searches the whole window, so the hit may lie outside this control's branch, for
    // instance in one drawn over it; the answer then falls back to this control.
    CControlUI* hit = pManager->FindControl(pt);
    // The deepest control under the point that the tree shows as a child of this one.
    if (hit && !IsInside(hit, m_pControl)) hit = nullptr;
    ToVariant(hit ? hit : m_pControl, m_pControl, pvarChild);
    return S_OK;
}

STDMETHODIMP CControlAccessible::accDoDefaultAction(VARIANT varChild)
{
    DUI_RESOLVE_OR_FAIL(target, varChild);
    // An empty action name means the control has no default action, as in the CControlUI base.
    if (target->GetDefaultAction().IsEmpty()) return DISP_E_MEMBERNOTFOUND;
    CPaintManagerUI* pManager = target->GetManager();
    // The action runs from the window's own queue: a client must not wait for a modal
    // window it opens, and the control tree is touched on its thread only.
    return pManager && pManager->PostDefaultAction(target) ? S_OK : E_FAIL;
}

#undef DUI_RESOLVE_OR_FAIL

} // namespace DuiLib
