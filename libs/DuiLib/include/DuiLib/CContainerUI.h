#pragma once
#include "CControlUI.h"
#include "UIInterfaces.h"
#include <vector>

namespace DuiLib {

class CScrollBarUI;

// Owns its children. Remove hands a child to the paint manager, which destroys it after the
// current event has returned, so a control may remove itself from its own handler.
class UILIB_API CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    virtual RECT GetInset() const;
    virtual void SetInset(RECT rcInset);
    virtual int GetChildPadding() const;
    virtual void SetChildPadding(int iPadding);
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool bEnable = true);

    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void SetMouseEnabled(bool bEnable = true) override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
    // The descendant with this name, or null.
    CControlUI* FindSubControl(LPCTSTR pstrSubControlName);

    void DoEvent(TEventUI& event) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    // A list row, a cell of one, a tab strip (its children are grouped options), else a group.
    long GetAccessibleRole() const override;
    // A row is named by its first cell.
    CDuiString GetAccessibleName() const override;
    int GetAccessibleChildCount() const override;
    CControlUI* GetAccessibleChild(int iIndex) const override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

    // Scrolling
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE szPos);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;

protected:
    // Room for the children: the position minus inset and visible scroll bars.
    RECT GetContentRect() const;
    // The line and page keys, the wheel and the scroll bar arrows all scroll through these.
    void ScrollBy(int dx, int dy);
    int LineStep(const CScrollBarUI* pScrollBar) const;
    int PageStep() const;
    // Lays the children out along one axis; the vertical and horizontal layouts share it.
    void LayoutLinear(RECT rc, bool bVertical);
    // Gives every non-float child the whole content rectangle minus its padding.
    void LayoutFill(RECT rc);
    void SetFloatPos(int iIndex);
    // Updates scroll ranges for a content of this size and places the scroll bars.
    void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

    std::vector<CControlUI*> m_items; // owned
    RECT m_rcInset = {};
    int m_iChildPadding = 0;
    bool m_bMouseChildEnabled = true;
    CScrollBarUI* m_pVerticalScrollBar = nullptr;   // owned
    CScrollBarUI* m_pHorizontalScrollBar = nullptr; // owned
    bool m_bScrollProcess = false;
};

} // namespace DuiLib
