/*
 * Declares a tabbed container that shows one page at a time. It overrides the calls that add and
 * remove children as well as SetPos, since both can affect which index is selected.
 */
#pragma once
#include "CContainerUI.h"

namespace DuiLib {

// Every child fills the content; only the selected one is visible.
class UILIB_API CTabLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;
    int GetCurSel() const;
    virtual bool SelectItem(int iIndex, bool bTriggerEvent = true);
    virtual bool SelectItem(CControlUI* pControl);

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

private:
    // No child has index -1, so a new layout starts without a selection.
    int m_iCurSel = -1;
};

} // namespace DuiLib
