#pragma once
#include "CControlUI.h"

namespace DuiLib {

class UILIB_API CLabelUI : public CControlUI {
public:
    CLabelUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    void SetTextStyle(UINT uStyle);
    UINT GetTextStyle() const;
    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const;
    void SetDisabledTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const;
    // A font index of the window's skin; -1 is the default font.
    void SetFont(int index);
    int GetFont() const;
    RECT GetTextPadding() const;
    void SetTextPadding(RECT rc);
    bool IsShowHtml() const;
    void SetShowHtml(bool bShowHtml = true);

    SIZE EstimateSize(SIZE szAvailable) override;
    // Static text, or a cell inside a list row.
    long GetAccessibleRole() const override;
    DWORD GetAccessibleState() const override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintText(HDC hDC) override;

protected:
    // Draws m_sText (or markup) with the given colour into the padded item rectangle, whose
    // left side moves right by nExtraLeft more (a skin length, scaled like the padding).
    void DrawLabelText(HDC hDC, DWORD dwColor, int nExtraLeft = 0);
    // The colour PaintText draws with in the label's state.
    DWORD LabelTextColor() const;
    // The item rectangle minus the scaled text padding.
    RECT TextRect(int nExtraLeft = 0) const;

    DWORD m_dwTextColor = 0;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    short m_iFont = -1;
    bool m_bShowHtml = false;
};

} // namespace DuiLib
