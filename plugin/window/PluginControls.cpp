#include "window/PluginControls.h"
#include "window/InsideList.h"
#include "window/InsideOption.h"
#include "CustomUI/CControlConstructor.h"
#include "CustomUI/CFormContainer.h"
#include <cwchar>

namespace {

template <typename T>
DuiLib::CControlUI* Make()
{
    return new T;
}

struct PluginControl {
    LPCTSTR pstrClass;
    DuiLib::CControlUI* (*pfnCreate)();
};

// The plug-in's own class names, and the form editor's name for the UI extension library's
// form container, matched without regard to case as DuiLib matches its own; the library knows
// its other controls by their own exact names ("CustomUI::...").
const PluginControl kPluginControls[] = {
    {L"InsideList", &Make<InsideList>},
    {L"InsideOption", &Make<InsideOption>}, // both heights -1 until the skin sets them
    {L"FormContainer", &Make<CFormContainer>},
};

} // namespace

DuiLib::CControlUI* CreatePluginControl(LPCTSTR pstrClass)
{
    if (!pstrClass) return nullptr;
    try {
        for (const PluginControl& control : kPluginControls) {
            if (_wcsicmp(control.pstrClass, pstrClass) == 0) return control.pfnCreate();
        }
        CControlConstructor constructor;
        return constructor.CreateControl(pstrClass);
    } catch (...) {
        return nullptr;
    }
}
