#pragma once
#include "CLabelUI.h"
#include <vector>

namespace DuiLib {

// A label that wraps its text into lines. With markup on, {a target} links send "link".
class UILIB_API CTextUI : public CLabelUI {
public:
    CTextUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    int GetLinkCount() const;
    CDuiString GetLinkContent(int iIndex) const;

    void DoEvent(TEventUI& event) override;
    void PaintText(HDC hDC) override;

private:
    std::vector<RECT> m_rcLinks;
    std::vector<CDuiString> m_sLinks;
};

} // namespace DuiLib
