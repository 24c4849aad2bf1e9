/*
 * Describes the message box to accessibility clients as one object with simple children: id 0 is
 * the box, 1 the message, and 2 upward the buttons. A client's id goes through Index, which
 * rejects unknown ones, and ButtonOf then turns it into a window. The buttons are listed afresh
 * from the window when needed, so no handles are kept between calls. The message comes from the
 * text given at construction, the other names from window captions. A null m_hWnd means the box is
 * gone, and the methods then answer CO_E_OBJNOTCONNECTED.
 */
#include "BoxAccessible.h"

namespace {

constexpr int kMessage = 1;
// The button ids follow the message without a gap. get_accChildCount and accNavigate rely on this:
// the highest id equals the number of children.
constexpr int kFirstButton = 2;



std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

// Roles and states travel in the same VT_I4 form as child ids, so get_accRole and get_accState use
// this too.
void SetChildId(VARIANT* pOut, LONG id)
{
    pOut->vt = VT_I4;
    pOut->lVal = id;
}

} // namespace

BoxAccessible::BoxAccessible(HWND window, std::wstring text) : m_hWnd(window), m_strText(std::move(text)) {}

// The z-order of the child windows decides which id a button gets, so reordering them changes the
// ids clients see.
std::vector<HWND> BoxAccessible::Buttons() const
{
    std::vector<HWND> buttons;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        if (_wcsicmp(cls, L"Button") == 0) buttons.push_back(child);
    }
    return buttons;
}

// Gives -1 for an id that is not VT_I4 or is out of range. With two buttons the limit is 2 + 2 =
// 4, so 0 to 3 pass.
int BoxAccessible::Index(const VARIANT& varChild) const
{
    if (varChild.vt != VT_I4) return -1;
    LONG id = varChild.lVal;
    return id >= 0 && id < kFirstButton + static_cast<LONG>(Buttons().size()) ? static_cast<int>(id) : -1;
}

HWND BoxAccessible::ButtonOf(int index) const
{
    std::vector<HWND> buttons = Buttons();
    // For an index below 2 the subtraction wraps to a huge value; the test of index on the next
    // line keeps it from being used. Callers can therefore pass the box, the message or Index's -1
    // and get null.
    size_t i = static_cast<size_t>(index - kFirstButton);
    return index >= kFirstButton && i < buttons.size() ? buttons[i] : nullptr;
}

STDMETHODIMP BoxAccessible::get_accParent(IDispatch** ppdispParent)
{
    if (!ppdispParent) return E_POINTER;
    *ppdispParent = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    // The parent is the window object of this same window, not the box's owner.
    return ::AccessibleObjectFromWindow(m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(ppdispParent));
}

STDMETHODIMP BoxAccessible::get_accChildCount(long* pcountChildren)
{
    if (!pcountChildren) return E_POINTER;
    *pcountChildren = 0;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    *pcountChildren = kFirstButton - 1 + static_cast<long>(Buttons().size());
    return S_OK;
}

STDMETHODIMP BoxAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!ppdispChild) return E_POINTER;
    *ppdispChild = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    // The message and the buttons are simple elements of the box, asked through it.
    return Index(varChild) > 0 ? S_FALSE : E_INVALIDARG;
}

STDMETHODIMP BoxAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (pszName) *pszName = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    if (i == CHILDID_SELF) return ToBstr(WindowText(m_hWnd), pszName);
    if (i == kMessage) return ToBstr(m_strText, pszName);
    return ToBstr(WindowText(ButtonOf(i)), pszName);
}

STDMETHODIMP BoxAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    if (pszValue) *pszValue = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    // Nothing in the box has a value: known ids get S_FALSE, unknown ones an error.
    return Index(varChild) < 0 ? E_INVALIDARG : S_FALSE;
}

STDMETHODIMP BoxAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (pszDescription) *pszDescription = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    // The box itself is described by its message, as system message boxes are.
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    return i == CHILDID_SELF ? ToBstr(m_strText, pszDescription) : S_FALSE;
}

STDMETHODIMP BoxAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole) return E_POINTER;
    ::VariantInit(pvarRole);
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    SetChildId(pvarRole, i == CHILDID_SELF ? ROLE_SYSTEM_DIALOG : i == kMessage ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_PUSHBUTTON);
    return S_OK;
}

STDMETHODIMP BoxAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState) return E_POINTER;
    ::VariantInit(pvarState);
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    // The box itself keeps state 0.
    LONG state = 0;
    if (i == kMessage) state = STATE_SYSTEM_READONLY;
    if (HWND button = ButtonOf(i)) {
        state = STATE_SYSTEM_FOCUSABLE;
        // GetFocus sees only the calling thread's focus, so a button shows as focused only when
        // this runs on the thread that owns the box.
        if (::GetFocus() == button) state |= STATE_SYSTEM_FOCUSED;
        if (::GetWindowLongW(button, GWL_STYLE) & BS_DEFPUSHBUTTON) state |= STATE_SYSTEM_DEFAULT;
    }
    SetChildId(pvarState, state);
    return S_OK;
}

STDMETHODIMP BoxAccessible::get_accFocus(VARIANT* pvarChild)
{
    if (!pvarChild) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    std::vector<HWND> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (::GetFocus() == buttons[i]) {
            SetChildId(pvarChild, kFirstButton + static_cast<LONG>(i));
            return S_OK;
        }
    }
    // The focus is on none of the buttons; the result stays VT_EMPTY.
    return S_FALSE;
}

STDMETHODIMP BoxAccessible::get_accSelection(VARIANT* pvarChildren)
{
    if (!pvarChildren) return E_POINTER;
    ::VariantInit(pvarChildren);
    return m_hWnd ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP BoxAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (pszDefaultAction) *pszDefaultAction = nullptr;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    // Only buttons have an action. The box and the message give S_FALSE here, and
    // accDoDefaultAction refuses them.
    return ButtonOf(i) ? ToBstr(L"按下", pszDefaultAction) : S_FALSE;
}

STDMETHODIMP BoxAccessible::accSelect(long flagsSelect, VARIANT varChild)
{
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    HWND button = ButtonOf(Index(varChild));
    // The flag must be exactly SELFLAG_TAKEFOCUS; a combination with other selection flags is
    // refused, as is any id that is not a button.
    if (!button || flagsSelect != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
    ::SetFocus(button);
    return S_OK;
}

STDMETHODIMP BoxAccessible::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    // Null for the box and for the message, so both report the rectangle of the whole box, in
    // screen coordinates.
    HWND button = ButtonOf(i);
    RECT rc = {};
    ::GetWindowRect(button ? button : m_hWnd, &rc);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.right - rc.left;
    *pcyHeight = rc.bottom - rc.top;
    return S_OK;
}

// Moves by id arithmetic. With two buttons count is 3: next from the message (1) gives 2, while
// next from 3 gives 4 and previous from 1 gives 0, both outside 1 to 3 and answered with S_FALSE.
// The box itself only leads to its first or last child.
STDMETHODIMP BoxAccessible::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    if (!pvarEndUpAt) return E_POINTER;
    ::VariantInit(pvarEndUpAt);
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varStart);
    if (i < 0) return E_INVALIDARG;
    long count = 0;
    get_accChildCount(&count);
    int to = -1;
    if (i == CHILDID_SELF && (navDir == NAVDIR_FIRSTCHILD || navDir == NAVDIR_LASTCHILD)) to = navDir == NAVDIR_FIRSTCHILD ? 1 : count;
    else if (i > 0 && (navDir == NAVDIR_NEXT || navDir == NAVDIR_RIGHT || navDir == NAVDIR_DOWN)) to = i + 1;
    else if (i > 0 && (navDir == NAVDIR_PREVIOUS || navDir == NAVDIR_LEFT || navDir == NAVDIR_UP)) to = i - 1;
    if (to < 1 || to > count) return S_FALSE;
    SetChildId(pvarEndUpAt, to);
    return S_OK;
}

STDMETHODIMP BoxAccessible::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    POINT pt = {xLeft, yTop};
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    if (!::PtInRect(&rc, pt)) return S_FALSE;
    // Buttons are tried before the box because they lie inside its rectangle. Any other point in
    // the box, the message area included, gives the box itself.
    std::vector<HWND> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        ::GetWindowRect(buttons[i], &rc);
        if (::PtInRect(&rc, pt)) {
            SetChildId(pvarChild, kFirstButton + static_cast<LONG>(i));
            return S_OK;
        }
    }
    SetChildId(pvarChild, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP BoxAccessible::accDoDefaultAction(VARIANT varChild)
{
    if (!m_hWnd) return CO_E_OBJNOTCONNECTED;
    int i = Index(varChild);
    if (i < 0) return E_INVALIDARG;
    HWND button = ButtonOf(i);
    if (!button) return DISP_E_MEMBERNOTFOUND;
    // Posted, as a click arrives: the client does not wait inside the box's answer.
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // Success means the press was handed to the message queue, not that the box has closed.
    return S_OK;
}

