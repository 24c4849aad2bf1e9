/*
 * Turns a skin class name into a new control by walking a fixed table that pairs each name with a
 * creating function. Supporting another control takes one more row there.
 */
#include "CustomUI/CControlConstructor.h"
#include "CustomUI/FileIcon.h"
#include "CustomUI/ListHorizontalElement.h"
#include "CustomUI/MultipleText.h"
#include <cwchar>

namespace {

template <typename T>
DuiLib::CControlUI* Make()
{
    // The conversion to the base pointer gives every instantiation one signature, which lets the
    // table store them side by side.
    return new T;
}

struct ControlEntry {
    const wchar_t* pstrClass;
    DuiLib::CControlUI* (*pfnCreate)();
};

// The skin class names of this library and the control each one stands for.
const ControlEntry kControls[] = {
    {L"CustomUI::Text", &Make<CustomUI::MultipleText>},
    {L"CustomUI::FileIcon", &Make<CustomUI::FileIcon>},
    {L"CustomUI::ListHorizontalElement", &Make<CustomUI::ListHorizontalElement>},
};

} // namespace

CControlConstructor::CControlConstructor() = default;
CControlConstructor::~CControlConstructor() = default;

DuiLib::CControlUI* CControlConstructor::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass == nullptr) return nullptr;
    for (const ControlEntry& entry : kControls) {
        if (wcscmp(entry.pstrClass, pstrClass) == 0) return entry.pfnCreate();
    }
    return nullptr;
}
