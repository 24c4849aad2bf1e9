#pragma once
// What a screen reader is told about one open box. The box paints its text and uses native
// buttons, so it answers WM_GETOBJECT itself: a dialog named by its caption whose simple
// children are the message (static text) and the buttons (push buttons whose default action
// presses them). The box detaches the object when its window goes; a client still holding it
// then gets CO_E_OBJNOTCONNECTED.
#include "AccessibleObject.h"
#include <windows.h>
#include <string>
#include <vector>

class BoxAccessible final : public Handles::AccessibleObject {
public:
    BoxAccessible(HWND window, std::wstring text);

    void Detach() { m_hWnd = nullptr; }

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
    // The box answers these for itself, whichever child is named.
    HRESULT CheckChild(const VARIANT&) const override { return m_hWnd ? S_OK : CO_E_OBJNOTCONNECTED; }
    bool IsConnected() const override { return m_hWnd != nullptr; }

private:
    ~BoxAccessible() override = default;
    std::vector<HWND> Buttons() const;
    // 0 the box, 1 the message, 2.. a button; -1 for an id the box does not have.
    int Index(const VARIANT& varChild) const;
    HWND ButtonOf(int index) const;

    HWND m_hWnd; // borrowed: the box's window; null once detached
    std::wstring m_strText;
};
