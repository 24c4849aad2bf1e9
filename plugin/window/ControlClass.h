#pragma once
// Whether a control found by name in a skin is of the class the code is about to cast it to:
// a skin edited by hand can give any name to any control, so every cast checks first.
#include "DuiLib/UIlib.h"
#include <cwchar>

inline bool HasClass(DuiLib::CControlUI* pControl, LPCTSTR pstrClass)
{
    return pControl != nullptr && _wcsicmp(pControl->GetClass(), pstrClass) == 0;
}
