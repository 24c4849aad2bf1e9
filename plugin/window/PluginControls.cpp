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
    bool bAnyCase; // matched without regard to case, as DuiLib matches its own names
};

// The plug-in's own class names are exact, as the product's skins write them; the form
// editor's name for the UI extension library's form container takes any case, as DuiLib's
// names do. The library knows its other controls by their own exact names ("CustomUI::...").
const PluginControl kPluginControls[] = {
    {L"InsideList", &Make<InsideList>, false},
    {L"InsideOption", &Make<InsideOption>, false}, // both heights -1 until the skin sets them
    {L"FormContainer", &Make<CFormContainer>, true},
};

bool Matches(const PluginControl& control, LPCTSTR pstrClass)
{
    return (control.bAnyCase ? _wcsicmp(control.pstrClass, pstrClass) : wcscmp(control.pstrClass, pstrClass)) == 0;
}

} // namespace

DuiLib::CControlUI* CreatePluginControl(LPCTSTR pstrClass)
{
    if (!pstrClass) return nullptr;
    try {
        for (const PluginControl& control : kPluginControls) {
            if (Matches(control, pstrClass)) return control.pfnCreate();
        }
        CControlConstructor constructor;
        return constructor.CreateControl(pstrClass);
    } catch (...) {
        return nullptr;
    }
}
