#pragma once
// The MSAA object of one control. The control holds it through a weak link: the control's
// destructor detaches it, and a client that still holds the object then gets
// CO_E_OBJNOTCONNECTED from every call, never a freed control.
#include <DuiLib/CControlUI.h>
#include <AccessibleObject.h>

namespace DuiLib {

class CControlAccessible final : public Handles::AccessibleObject {
public:
    CControlAccessible(CControlUI* pControl, LONG nId);

    void Detach() { m_pControl = nullptr; }
    CControlUI* GetControl() const { return m_pControl; }
    LONG GetId() const { return m_nId; }

    // The descendant of pRoot (or pRoot) whose object carries the id, or null.
    static CControlUI* FindById(CControlUI* pRoot, LONG nId);

    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** ppdispParent) override;
    STDMETHODIMP get_accChildCount(long* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    STDMETHODIMP get_accName(VARIANT varChild, BSTR* pszName) override;
    STDMETHODIMP get_accValue(VARIANT varChild, BSTR* pszValue) override;
    STDMETHODIMP get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accState(VARIANT varChild, VARIANT* pvarState) override;
    STDMETHODIMP get_accFocus(VARIANT* pvarChild) override;
    STDMETHODIMP get_accSelection(VARIANT* pvarChildren) override;
    STDMETHODIMP get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    STDMETHODIMP accSelect(long flagsSelect, VARIANT varChild) override;
    STDMETHODIMP accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override;
    STDMETHODIMP accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    STDMETHODIMP accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;

protected:
    HRESULT CheckChild(const VARIANT& varChild) const override
    {
        if (!m_pControl) return CO_E_OBJNOTCONNECTED;
        return Resolve(varChild) ? S_OK : E_INVALIDARG;
    }
    bool IsConnected() const override { return m_pControl != nullptr; }

private:
    ~CControlAccessible() override = default;
    // The control a child id names: CHILDID_SELF this one, 1..n a child, a negative number
    // the descendant with that id (as window events name controls); null when there is none.
    CControlUI* Resolve(const VARIANT& varChild) const;

    CControlUI* m_pControl; // null once detached
    LONG m_nId;
};

} // namespace DuiLib
