/*
 * Abstract contracts that let windows, controls, containers and lists work together without
 * knowing each other's concrete classes. A list item reaches its list through GetOwner, and the
 * list lends out its shared column and row styling as a TListInfoUI pointer.
 */
#pragma once
#include "UIDefine.h"

namespace DuiLib {

struct TNotifyUI;
class CControlUI;

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;
protected:
    // Protected and not virtual, so an object cannot be deleted through the interface and its
    // lifetime stays with the concrete class. The other interfaces here do the same.
    ~INotifyUI() = default;
};

class IMessageFilterUI {
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
protected:
    ~IMessageFilterUI() = default;
};

class IDialogBuilderCallback {
public:
    // Answers a control for a skin tag the library does not know, or null to skip the node.
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
protected:
    ~IDialogBuilderCallback() = default;
};

class IContainerUI {
public:
    virtual CControlUI* GetItemAt(int iIndex) const = 0;
    virtual int GetItemIndex(CControlUI* pControl) const = 0;
    virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* pControl) = 0;
    virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
    virtual bool Remove(CControlUI* pControl) = 0;
    virtual bool RemoveAt(int iIndex) = 0;
    virtual void RemoveAll() = 0;
protected:
    ~IContainerUI() = default;
};

class IListOwnerUI {
public:
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    // The second argument is the focus flag, whereas in CTabLayoutUI::SelectItem it is the event
    // flag.
    virtual bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) = 0;
    virtual void DoEvent(TEventUI& event) = 0;
protected:
    ~IListOwnerUI() = default;
};

class IListItemUI {
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iIndex) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* pOwner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool bSelect = true, bool bTriggerEvent = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool bExpand = true) = 0;
    virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;
protected:
    ~IListItemUI() = default;
};

} // namespace DuiLib
