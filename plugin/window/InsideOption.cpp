#include "window/InsideOption.h"
#include <cwchar>

namespace {

// The skin's numbers read the way atol does: leading blanks and a sign, digits up to the
// first non-digit, 0 without digits. Out-of-range texts clamp instead of wrapping.
int LeadingNumber(LPCTSTR pstrValue)
{
    if (pstrValue == nullptr) return 0;
    return static_cast<int>(wcstol(pstrValue, nullptr, 10));
}

} // namespace

InsideOption::InsideOption() = default;
InsideOption::~InsideOption() = default;

void InsideOption::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName != nullptr && wcscmp(pstrName, L"selected_h") == 0) {
        m_nSelectedHeight = LeadingNumber(pstrValue);
    } else if (pstrName != nullptr && wcscmp(pstrName, L"unselected_h") == 0) {
        m_nUnselectedHeight = LeadingNumber(pstrValue);
    } else {
        COptionUI::SetAttribute(pstrName, pstrValue);
    }
}

void InsideOption::Selected(bool bSelected, bool bTriggerEvent)
{
    // The group, the notification and the repaint come first, as for any option.
    COptionUI::Selected(bSelected, bTriggerEvent);
    if (m_nSelectedHeight > 0 && m_nUnselectedHeight > 0)
        SetFixedHeight(bSelected ? m_nSelectedHeight : m_nUnselectedHeight);
}
