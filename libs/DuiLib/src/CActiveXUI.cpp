/*
 * Reserves a rectangle in the layout for an ActiveX object and keeps its class id. No object is
 * created here; the first layout with a paint window posts "showactivex" for the notifiers to act
 * on.
 */
#include <DuiLib/CActiveXUI.h>
#include <DuiLib/CPaintManagerUI.h>

namespace DuiLib {

CActiveXUI::CActiveXUI() = default;

LPCTSTR CActiveXUI::GetClass() const { return L"ActiveXUI"; }

LPVOID CActiveXUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ActiveX") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

LPCTSTR CActiveXUI::GetClsid() const { return m_sClsid; }
bool CActiveXUI::IsCreated() const { return m_bCreated; }
HWND CActiveXUI::GetHostWindow() const { return m_pManager ? m_pManager->GetPaintWindow() : nullptr; }

void CActiveXUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    // A call that comes too early leaves m_bCreated false, so a later SetPos tries again; once
    // set, the flag prevents a second notification.
    if (m_bCreated || !m_pManager || !m_pManager->GetPaintWindow()) return;
    m_bCreated = true;
    // Posted, so it arrives after "windowinit" and after every notifier is registered.
    m_pManager->SendNotify(this, DUI_MSGTYPE_SHOWACTIVEX, 0, 0, true);
}

void CActiveXUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName && wcscmp(pstrName, L"clsid") == 0) m_sClsid = pstrValue;
    else if (pstrName && wcscmp(pstrName, L"delaycreate") == 0) return;
    else CControlUI::SetAttribute(pstrName, pstrValue);
}

} // namespace DuiLib
