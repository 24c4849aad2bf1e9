#pragma once
#include "DuiLib/UIlib.h"

// An option button whose fixed height follows its selection state. The heights come from
// the skin ("selected_h", "unselected_h") and are applied only on a selection change.
class InsideOption : public DuiLib::COptionUI {
public:
    InsideOption();
    ~InsideOption() override;

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void Selected(bool bSelected, bool bTriggerEvent = true) override;

    int GetSelectedHeight() const { return m_nSelectedHeight; }
    int GetUnselectedHeight() const { return m_nUnselectedHeight; }

private:
    int m_nSelectedHeight = -1;
    int m_nUnselectedHeight = -1;
};
