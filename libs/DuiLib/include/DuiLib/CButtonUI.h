/*
 * Turns a label into a push button with its own state and separate images and colours for states
 * such as hot, pushed and focused. Input arrives through DoEvent, or through Activate and
 * DoDefaultAction when no mouse is involved. The PaintText and PaintStatusImage overrides give the
 * button its look, and the accessibility overrides describe it to assistive technology.
 */
#pragma once
#include "CLabelUI.h"

namespace DuiLib {

// Sends "click" when the mouse button is pressed and released over it, or on Space/Enter.
class UILIB_API CButtonUI : public CLabelUI {
public:
    CButtonUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    bool Activate() override;
    long GetAccessibleRole() const override;
    DWORD GetAccessibleState() const override;
    CDuiString GetDefaultAction() const override;
    // A click: press and release at the centre, so the button's event delegates see it too.
    bool DoDefaultAction() override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;

    // The image getters return a bare pointer instead of a CDuiString; copy the text if it has to
    // outlast a later change of the image.
    LPCTSTR GetNormalImage() const;
    void SetNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetHotImage() const;
    void SetHotImage(LPCTSTR pStrImage);
    LPCTSTR GetPushedImage() const;
    void SetPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetFocusedImage() const;
    void SetFocusedImage(LPCTSTR pStrImage);
    LPCTSTR GetDisabledImage() const;
    void SetDisabledImage(LPCTSTR pStrImage);
    void SetHotTextColor(DWORD dwColor);
    DWORD GetHotTextColor() const;
    void SetPushedTextColor(DWORD dwColor);
    DWORD GetPushedTextColor() const;
    void SetFocusedTextColor(DWORD dwColor);
    DWORD GetFocusedTextColor() const;
    void SetHotBkColor(DWORD dwColor);
    DWORD GetHotBkColor() const;
    UINT GetButtonState() const;

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    UINT m_uButtonState = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
    // The colours start at zero, so a new button has none of its own for these states until a
    // setter supplies one.
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
};

} // namespace DuiLib
