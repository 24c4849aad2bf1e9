/*
 * Declares a container that differs from its base class in how SetPos places the children.
 */
#pragma once
#include "CContainerUI.h"

namespace DuiLib {

class UILIB_API CVerticalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

} // namespace DuiLib
