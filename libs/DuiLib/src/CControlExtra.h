#pragma once
// The out-of-line attributes of a control; the library's own sources only.
#include <DuiLib/CControlUI.h>

namespace DuiLib {

struct CControlUI::Extra {
    CDuiString sToolTip;
    CDuiString sUserData;
    CDuiString sBkImage;
    UINT_PTR pTag = 0;
    RECT rcPadding = {};
    SIZE cXY = {};
    SIZE cxyMin = {};
    SIZE cxyMax = {9999, 9999};
    SIZE cxyBorderRound = {};
    RECT rcBorderSize = {};
    int nBorderSize = 0;
    DWORD dwBackColor2 = 0;
    DWORD dwBorderColor = 0;
    DWORD dwFocusBorderColor = 0;
    // Of the controls that draw text (labels and the classes built on them).
    RECT rcTextPadding = {};
    DWORD dwDisabledTextColor = 0;
};

} // namespace DuiLib
