#pragma once
#include "CContainerUI.h"

namespace DuiLib {

// A list row that is a container. Inside a list with header columns, its i-th child takes
// the i-th column; otherwise children are laid out left to right.
class UILIB_API CListContainerElementUI : public CContainerUI, public IListItemUI {
public:
    CListContainerElementUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    IListOwnerUI* GetOwner() override;
    void SetOwner(CControlUI* pOwner) override;
    bool IsSelected() const override;
    bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
    bool IsExpanded() const override;
    bool Expand(bool bExpand = true) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    void SetVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void PaintBkColor(HDC hDC) override;

private:
    int m_iIndex = -1;
    IListOwnerUI* m_pOwner = nullptr;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
};

} // namespace DuiLib
