#pragma once
// What the activity window needs of a requirement page. A page is a control of its own that
// also implements this interface; the window's tab layout owns it once it was added.
#include "window/CompletionReport.h"

namespace DuiLib {
class CControlUI;
}

class IPage {
public:
    // The page as the control the tab layout holds.
    virtual DuiLib::CControlUI* GetControl() = 0;

    // A CompletionState. Pages that take no part in the activity's completion keep this.
    virtual int GetCompletionState() { return kCompletionAllDone; }

    // The user closes the window with its close button; the page may still talk to the
    // user and the channel service here.
    virtual void OnClosing() {}

    // A page that was never added is destroyed through this interface.
    virtual ~IPage() = default;
};
