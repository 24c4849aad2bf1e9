#include "window/ModalOwner.h"
#include "MsgBox/SMessageBoxEx.h"

namespace {

// The mark lives on the window itself, so any control, page or dialog that knows the window
// sees it without knowing the window's class.
const wchar_t kClosingProp[] = L"QuillboxActivityClosing";

} // namespace

CModalOwner::CModalOwner(HWND hWnd) : m_hWnd(hWnd) {}

CModalOwner::CModalOwner(DuiLib::CControlUI* pControl)
{
    DuiLib::CPaintManagerUI* pManager = pControl != nullptr ? pControl->GetManager() : nullptr;
    HWND hWnd = pManager != nullptr ? pManager->GetPaintWindow() : nullptr;
    m_hWnd = hWnd != nullptr ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
}

bool CModalOwner::MayShow() const
{
    if (m_hWnd == nullptr) return true;
    return ::IsWindow(m_hWnd) && ::GetPropW(m_hWnd, kClosingProp) == nullptr;
}

int CModalOwner::MessageBox(LPCTSTR pstrText, UINT nStyle) const
{
    if (!MayShow()) return SMB_CLOSED;
    return SMessageBoxEx(pstrText, nStyle, m_hWnd, 1);
}

void CModalOwner::MarkClosing(HWND hWnd)
{
    if (::IsWindow(hWnd)) ::SetPropW(hWnd, kClosingProp, reinterpret_cast<HANDLE>(1));
}

void CModalOwner::ForgetClosing(HWND hWnd)
{
    if (::IsWindow(hWnd)) ::RemovePropW(hWnd, kClosingProp);
}
