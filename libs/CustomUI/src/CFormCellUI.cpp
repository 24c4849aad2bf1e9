/*
 * Draws one form cell and turns mouse, keyboard and focus events into calls on its owner, which
 * does the actual editing. The cell's kind and the owner's read-only state together decide what it
 * paints, whether Tab stops on it and what it reports to assistive technology. Several tests
 * compare kinds by order, so the two button kinds must stay last in the enum.
 */
#include "CFormCellUI.h"
#include "UniqueHandle.h"
#include <oleacc.h>

namespace {

constexpr DWORD kFocusBorder = 0xFF2F7BD9;
constexpr DWORD kProblemBorder = 0xFFD93030;

// Drops the alpha byte and swaps red and blue, since a COLORREF keeps red lowest: 0xFF2F7BD9
// becomes 0x00D97B2F.
COLORREF Rgb(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

} // namespace

CFormCellUI::CFormCellUI(IFormCellOwner* pOwner, int nId, Kind kind, int nField, int nRow)
    : m_pOwner(pOwner), m_nId(nId), m_kind(kind), m_nField(nField), m_nRow(nRow)
{
    m_bMouseEnabled = true;
}

LPCTSTR CFormCellUI::GetClass() const { return L"FormCellUI"; }

LPVOID CFormCellUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"FormCell") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool CFormCellUI::IsEditable() const
{
    // The owner is asked at each call, so a switch to read-only mode takes effect without touching
    // the cells.
    return !m_pOwner->IsReadOnly() && (m_kind == Input || m_kind == Choice || m_kind == Check);
}

UINT CFormCellUI::GetControlFlags() const
{
    // Only cells that take input are on the Tab path; buttons are reached with the mouse.
    return IsEditable() && IsEnabled() ? DuiLib::UIFLAG_TABSTOP | DuiLib::UIFLAG_SETCURSOR : 0;
}

RECT CFormCellUI::ArrowRect() const
{
    RECT rc = m_rcItem;
    // The maximum keeps the arrow area inside a narrow cell: with a scaled width of 18, a cell
    // from 100 to 110 starts it at 100, not 92.
    rc.left = std::max(rc.left, rc.right - Scale(18));
    return rc;
}

long CFormCellUI::GetAccessibleRole() const
{
    switch (m_kind) {
    case Choice: return ROLE_SYSTEM_COMBOBOX;
    case Check: return ROLE_SYSTEM_CHECKBUTTON;
    case AddLine:
    case RemoveLine: return ROLE_SYSTEM_PUSHBUTTON;
    default: return ROLE_SYSTEM_TEXT;
    }
}

DuiLib::CDuiString CFormCellUI::GetAccessibleName() const
{
    // Buttons are named by the base class; value cells need their field's label from the owner.
    if (m_kind == AddLine || m_kind == RemoveLine) return CLabelUI::GetAccessibleName();
    return m_pOwner->CellLabel(this);
}

DuiLib::CDuiString CFormCellUI::GetAccessibleValue() const
{
    // A check box reports its value through the checked state below, so its raw "1" is not read
    // out.
    return m_kind == Check || m_kind >= AddLine ? DuiLib::CDuiString() : GetText();
}

DuiLib::CDuiString CFormCellUI::GetAccessibleDescription() const { return m_sProblem; }

DWORD CFormCellUI::GetAccessibleState() const
{
    DWORD state = CControlUI::GetAccessibleState();
    if (m_kind == Check && GetText() == L"1") state |= STATE_SYSTEM_CHECKED;
    // Buttons are left out here, because they are never editable yet can be pressed.
    if (m_kind < AddLine && !IsEditable()) state |= STATE_SYSTEM_READONLY;
    return state;
}

DuiLib::CDuiString CFormCellUI::GetDefaultAction() const
{
    if (m_kind >= AddLine) return L"按下";
    if (m_kind == Check && IsEditable()) return GetText() == L"1" ? L"取消选中" : L"选中";
    return IsEditable() ? L"编辑" : DuiLib::CDuiString();
}

bool CFormCellUI::DoDefaultAction()
{
    // Buttons and check boxes act by a click; the other editable kinds only need the focus, which
    // brings the editor.
    if (m_kind >= AddLine || m_kind == Check) return PerformClick();
    if (!IsEditable()) return false;
    SetFocus();
    return true;
}

void CFormCellUI::SetProblem(const DuiLib::CDuiString& strProblem)
{
    // An unchanged message returns early, sparing a tooltip update and a repaint each time a check
    // gives the same result.
    if (m_sProblem == strProblem) return;
    m_sProblem = strProblem;
    SetToolTip(strProblem);
    Invalidate();
}

void CFormCellUI::DoEvent(DuiLib::TEventUI& event)
{
    switch (event.Type) {
    case DuiLib::UIEVENT_SETFOCUS:
        CLabelUI::DoEvent(event);
        // The base class handles the event first, so the owner is told after the cell's own focus
        // state has been dealt with; the blur case keeps the same order.
        m_pOwner->OnCellFocus(this);
        Invalidate();
        return;
    case DuiLib::UIEVENT_KILLFOCUS:
        CLabelUI::DoEvent(event);
        m_pOwner->OnCellBlur(this);
        Invalidate();
        return;
    case DuiLib::UIEVENT_BUTTONDOWN:
        // The window takes the keyboard focus at every press; a press on the part of the
        // focused cell that the editor leaves free must give it back to the editor.
        if (IsFocused()) m_pOwner->OnCellFocus(this);
        return;
    case DuiLib::UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, m_kind == Input && IsEditable() ? IDC_IBEAM : m_kind >= AddLine ? IDC_HAND : IDC_ARROW));
        return;
    case DuiLib::UIEVENT_BUTTONUP: {
        const RECT arrow = ArrowRect();
        // A choice acts only when the release is over its arrow; elsewhere in the cell the click
        // is left for typing. Check boxes and buttons react over their whole area.
        if (m_kind == Check || m_kind == AddLine || m_kind == RemoveLine ||
            (m_kind == Choice && ::PtInRect(&arrow, event.ptMouse)))
            m_pOwner->OnCellAction(this);
        return;
    }
    case DuiLib::UIEVENT_KEYDOWN:
        if (m_kind == Check && event.chKey == VK_SPACE) m_pOwner->OnCellAction(this);
        return;
    default: CLabelUI::DoEvent(event);
    }
}

void CFormCellUI::PaintText(HDC hDC)
{
    if (m_kind != Check) {
        CLabelUI::PaintText(hDC);
        if (m_kind == Choice && IsEditable()) {
            // A small arrow at the right says that a list of options opens there.
            RECT rc = ArrowRect();
            // With h = 3 the triangle spans cx - 4 to cx + 4 and points down from cy - 1 to cy +
            // 3.
            const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2, h = Scale(3);
            POINT pts[3] = {{cx - h - 1, cy - h / 2}, {cx + h + 1, cy - h / 2}, {cx, cy + h}};
            Handles::unique_hbrush brush(::CreateSolidBrush(RGB(96, 96, 96)));
            // Brush and pen are declared before their selections, so they are destroyed after
            // them; GDI must not delete an object that is still selected.
            Handles::unique_hpen pen(::CreatePen(PS_SOLID, 1, RGB(96, 96, 96)));
            Handles::select_object selBrush(hDC, brush.Get());
            Handles::select_object selPen(hDC, pen.Get());
            ::Polygon(hDC, pts, 3);
        }
        return;
    }
    // A box, ticked when the value is 1.
    const int size = Scale(14);
    RECT box;
    box.left = m_rcItem.left + Scale(8);
    // Centres the box vertically: in a cell from 0 to 40 with size 14 it runs from 13 to 27.
    box.top = (m_rcItem.top + m_rcItem.bottom - size) / 2;
    box.right = box.left + size;
    box.bottom = box.top + size;
    Handles::unique_hpen pen(::CreatePen(PS_SOLID, 1, IsEditable() ? RGB(80, 80, 80) : RGB(160, 160, 160)));
    Handles::select_object selPen(hDC, pen.Get());
    Handles::select_object selBrush(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, box.left, box.top, box.right, box.bottom);
    // The tick is drawn as two strokes in fractions of the box, so it scales along. For size 14 it
    // starts 2 right of the left edge at half height, dips to 5 right and 3 above the bottom, then
    // rises to 2 short of the right edge and 3 below the top.
    if (m_sText == L"1") {
        Handles::unique_hpen tick(::CreatePen(PS_SOLID, std::max(2, Scale(2)), RGB(32, 96, 192)));
        Handles::select_object selTick(hDC, tick.Get());
        ::MoveToEx(hDC, box.left + size / 5, box.top + size / 2, nullptr);
        ::LineTo(hDC, box.left + size * 2 / 5, box.bottom - size / 4);
        ::LineTo(hDC, box.right - size / 5, box.top + size / 4);
    }
}

void CFormCellUI::PaintBorder(HDC hDC)
{
    CLabelUI::PaintBorder(hDC);
    // A focused cell that cannot be edited does not count as focused here, so it gets a frame only
    // when it has a problem.
    const bool focused = IsFocused() && IsEditable();
    if (!focused && !HasProblem()) return;
    // Focus outranks a problem: an editable cell with both shows the thicker blue frame, and the
    // red one returns when the focus leaves. The maximum keeps the pen at least one pixel wide.
    Handles::unique_hpen pen(::CreatePen(PS_SOLID, std::max(1, Scale(focused ? 2 : 1)), Rgb(focused ? kFocusBorder : kProblemBorder)));
    Handles::select_object selPen(hDC, pen.Get());
    // The hollow brush leaves the interior alone, so the frame does not cover the text.
    Handles::select_object selBrush(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom);
}
