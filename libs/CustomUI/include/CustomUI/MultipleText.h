#pragma once
#include "CustomUI/CustomUIApi.h"
#include "DuiLib/UIlib.h"

namespace CustomUI {

// Multi-line, word-wrapped text (markup with showhtml) that scrolls vertically when it is
// taller than the control. The text attributes of the skin (text, font, colours, padding,
// showhtml, align) style the text; all others style the scrolling frame.
class CUSTOMUI_API MultipleText : public DuiLib::CVerticalLayoutUI {
public:
    MultipleText();
    ~MultipleText() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    DuiLib::CDuiString GetText() const override;
    void SetText(LPCTSTR pstrText) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;

    DuiLib::CTextUI* GetTextControl() const;

private:
    int MeasureTextHeight(int cxWidth) const;

    DuiLib::CTextUI* m_pText = nullptr; // the only child, owned by the tree
};

} // namespace CustomUI
