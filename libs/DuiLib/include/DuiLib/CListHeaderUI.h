/*
 * Lays a list's column titles out side by side; their rectangles set the columns that rows follow.
 */
#pragma once
#include "CHorizontalLayoutUI.h"

namespace DuiLib {

class UILIB_API CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    SIZE EstimateSize(SIZE szAvailable) override;
};

} // namespace DuiLib
