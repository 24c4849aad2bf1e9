#pragma once
// Pieces shared by the library's own sources only.
#include <DuiLib/UIDefine.h>
#include <cwchar>

namespace DuiLib {

// Window property on a native child (an edit) naming the control that owns it.
constexpr wchar_t kNativeControlProp[] = L"DuiLib.Control";

// Every window event for assistive technology leaves through here.
void RaiseAccessibleEvent(DWORD dwEvent, HWND hWnd, LONG idObject, LONG idChild);

// One row of a class's attribute table: the skin name and the setter it maps to.
template <class T>
struct TAttributeSetter {
    LPCTSTR pstrName;
    void (*pfnApply)(T& control, LPCTSTR pstrValue);
};

template <class T, size_t N>
bool ApplyFromTable(const TAttributeSetter<T> (&table)[N], T& control, LPCTSTR pstrName, LPCTSTR pstrValue)
{
    for (const auto& row : table) {
        if (wcscmp(row.pstrName, pstrName) == 0) {
            row.pfnApply(control, pstrValue ? pstrValue : L"");
            return true;
        }
    }
    return false;
}

} // namespace DuiLib
