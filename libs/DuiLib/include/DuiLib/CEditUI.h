#pragma once
#include "CLabelUI.h"
#include <UniqueHandle.h>

namespace DuiLib {

// Text input through a real EDIT child window that lives as long as the control is attached
// to a window, so typing, selection, clipboard and input methods are the system's own.
class UILIB_API CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    CDuiString GetText() const override;
    void SetText(LPCTSTR pstrText) override;
    void SetMaxChar(UINT uMax);
    UINT GetMaxChar() const;
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const;
    void SetPasswordMode(bool bPasswordMode);
    bool IsPasswordMode() const;
    HWND GetNativeWindow() const;

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void SetFocus() override;
    long GetAccessibleRole() const override;
    // An edit's text is its value; its name is the tooltip (a label beside it names it too).
    CDuiString GetAccessibleName() const override;
    CDuiString GetAccessibleValue() const override;
    DWORD GetAccessibleState() const override;
    bool DoDefaultAction() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintText(HDC hDC) override;

    // Called by the paint manager with the child's WM_COMMAND notification code.
    void OnNativeCommand(UINT uCode);

protected:
    virtual DWORD GetNativeStyle() const;
    void CreateNativeWindow();
    void UpdateNativeWindow();

    Handles::unique_hwnd m_hwndEdit;
    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bSettingText = false;
};

} // namespace DuiLib
