#pragma once
#include "CustomUI/CustomUIApi.h"
#include "DuiLib/UIlib.h"

namespace CustomUI {

// A horizontal layout that a CListUI accepts as a row: inside a list with header columns its
// i-th child takes the i-th column, and it draws the list's hot and selected item colours.
// Outside a list (or in a list without columns) it lays its children out as a plain
// horizontal layout.
class CUSTOMUI_API ListHorizontalElement : public DuiLib::CHorizontalLayoutUI, public DuiLib::IListItemUI {
public:
    ListHorizontalElement();
    ~ListHorizontalElement() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    DuiLib::IListOwnerUI* GetOwner() override;
    void SetOwner(DuiLib::CControlUI* pOwner) override;
    bool IsSelected() const override;
    bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
    bool IsExpanded() const override;
    bool Expand(bool bExpand = true) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    bool IsHot() const;

    // Also gives every child the same state, so labels draw their disabled text colour.
    void SetEnabled(bool bEnable = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(DuiLib::TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;

private:
    DWORD ItemBkColor();

    int m_iIndex = -1;
    DuiLib::IListOwnerUI* m_pOwner = nullptr; // the list that holds the row; not owned
    bool m_bSelected = false;
    bool m_bHot = false;
};

} // namespace CustomUI
