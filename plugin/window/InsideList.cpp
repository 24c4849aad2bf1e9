#include "window/InsideList.h"
#include <cwchar>

InsideList::InsideList() = default;
InsideList::~InsideList() = default;

void InsideList::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Exact case: "Header" is an ordinary list attribute and goes to the list.
    if (pstrName != nullptr && wcscmp(pstrName, L"header") == 0) {
        if (DuiLib::CControlUI* pHeader = GetHeader(); pHeader != nullptr && pstrValue != nullptr)
            pHeader->ApplyAttributeList(pstrValue);
        return;
    }
    CListUI::SetAttribute(pstrName, pstrValue);
}
