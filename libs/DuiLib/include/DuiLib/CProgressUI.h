/*
 * A label that also shows how far a value lies between a minimum and a maximum, as a horizontal or
 * vertical bar.
 */
#pragma once
#include "CLabelUI.h"

namespace DuiLib {

class UILIB_API CProgressUI : public CLabelUI {
public:
    CProgressUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    bool IsHorizontal() const;
    void SetHorizontal(bool bHorizontal = true);
    int GetMinValue() const;
    void SetMinValue(int nMin);
    int GetMaxValue() const;
    void SetMaxValue(int nMax);
    int GetValue() const;
    // Clamped into [min, max].
    void SetValue(int nValue);
    long GetAccessibleRole() const override;
    // The share done, in percent of the range.
    CDuiString GetAccessibleValue() const override;
    LPCTSTR GetForeImage() const;
    void SetForeImage(LPCTSTR pStrImage);
    DWORD GetForeColor() const;
    void SetForeColor(DWORD dwColor);

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    // PaintText is not overridden, so the caption keeps the label's colours, font and padding.
    void PaintStatusImage(HDC hDC) override;

private:
    bool m_bHorizontal = true;
    // With the default range of 0 to 100 a value equals its percentage: 25 is reported as 25
    // percent.
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    CDuiString m_sForeImage;
    DWORD m_dwForeColor = 0;
};

} // namespace DuiLib
