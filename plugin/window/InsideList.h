#pragma once
#include "DuiLib/UIlib.h"

// A list whose header is styled from the skin through the one attribute "header", whose
// value is an attribute list applied to the list's header control.
class InsideList : public DuiLib::CListUI {
public:
    InsideList();
    ~InsideList() override;

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
};
