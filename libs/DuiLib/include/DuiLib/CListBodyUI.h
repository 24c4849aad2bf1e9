#pragma once
#include "CVerticalLayoutUI.h"

namespace DuiLib {

class CListUI;

// The scrolling part of a list that holds the rows.
class UILIB_API CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* pOwner);
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void DoEvent(TEventUI& event) override;

private:
    CListUI* m_pOwner;
};

} // namespace DuiLib
