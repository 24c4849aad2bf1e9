#pragma once
#include "CVerticalLayoutUI.h"

namespace DuiLib {

class CListHeaderUI;
class CListBodyUI;

// A header above a scrolling body. Add, AddAt, Remove, GetCount and GetItemAt act on the body;
// a header given in the skin replaces the built-in empty one.
class UILIB_API CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;
    long GetAccessibleRole() const override;

    CListHeaderUI* GetHeader() const;
    CContainerUI* GetList() const;

    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    TListInfoUI* GetListInfo() override;
    int GetCurSel() const override;
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    void DoEvent(TEventUI& event) override;

    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE szPos) override;
    void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

    // Places the i-th child of a row in the i-th header column. Answers false (and places
    // nothing) when the list has no columns, so the row can lay itself out instead.
    static bool ArrangeInColumns(CContainerUI* pRow, const RECT& rc, const TListInfoUI* pInfo);

private:
    void ReindexItems(int iFrom);
    void UpdateColumns();

    CListHeaderUI* m_pHeader = nullptr; // in the tree
    CListBodyUI* m_pList = nullptr;     // in the tree
    TListInfoUI m_ListInfo;
    int m_iCurSel = -1;
};

} // namespace DuiLib
