#pragma once
#include "CButtonUI.h"

namespace DuiLib {

// A button with a selected state. Options sharing a group name in one window are exclusive.
class UILIB_API COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    bool Activate() override;
    // A page tab when grouped, else a check box.
    long GetAccessibleRole() const override;
    DWORD GetAccessibleState() const override;
    CDuiString GetDefaultAction() const override;
    // The arrow keys move to the next or previous option of the group and choose it.
    void DoEvent(TEventUI& event) override;
    LPCTSTR GetGroup() const;
    void SetGroup(LPCTSTR pStrGroupName = nullptr);
    bool IsSelected() const;
    virtual void Selected(bool bSelected, bool bTriggerEvent = true);

    LPCTSTR GetSelectedImage() const;
    void SetSelectedImage(LPCTSTR pStrImage);
    LPCTSTR GetSelectedHotImage() const;
    void SetSelectedHotImage(LPCTSTR pStrImage);
    void SetSelectedTextColor(DWORD dwTextColor);
    DWORD GetSelectedTextColor() const;
    void SetSelectedBkColor(DWORD dwBkColor);
    DWORD GetSelectedBkColor() const;

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

protected:
    bool m_bSelected = false;
    CDuiString m_sGroupName;
    CDuiString m_sSelectedImage;
    CDuiString m_sSelectedHotImage;
    DWORD m_dwSelectedTextColor = 0;
    DWORD m_dwSelectedBkColor = 0;
};

} // namespace DuiLib
