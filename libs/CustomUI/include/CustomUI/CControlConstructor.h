#pragma once
#include "CustomUI/CustomUIApi.h"
#include "DuiLib/UIlib.h"

// Creates the controls of this library by their skin class names ("CustomUI::Text",
// "CustomUI::FileIcon", "CustomUI::ListHorizontalElement"; exact case). Usable directly as
// a dialog builder callback, or asked by a window's own callback.
class CUSTOMUI_API CControlConstructor : public DuiLib::IDialogBuilderCallback {
public:
    CControlConstructor();
    virtual ~CControlConstructor();

    // A new control, owned by the caller until it is added to a tree; null for other names.
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
};
