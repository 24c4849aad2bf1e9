#pragma once
#include "CLabelUI.h"

namespace DuiLib {

// One column title; its rectangle is the column's extent for the rows.
class UILIB_API CListHeaderItemUI : public CLabelUI {
public:
    CListHeaderItemUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    long GetAccessibleRole() const override;
};

} // namespace DuiLib
