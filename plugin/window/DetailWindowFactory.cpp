#include "reader/IActivityWindow.h"

#ifdef QUILL_HAVE_DUILIB
#include "window/DetailWindow.h"
#include <memory>

IActivityWindow* CreateActivityWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId)
{
    try {
        auto window = std::make_unique<DetailWindow>(reader, activityNumber, activityId);
        if (!window->Create(nullptr, L"信息报送", 0x10CF0000, 0x02060000, 0, 0, 0, 0)) return nullptr;
        // From here the native window owns the object: OnFinalMessage deletes it.
        DetailWindow* shown = window.release();
        shown->CenterWindow();
        shown->ShowAndActivate();
        return shown;
    } catch (...) {
        return nullptr;
    }
}
#else
// FIXME: a build without DuiLib has no detail window, so no activity can be shown.
IActivityWindow* CreateActivityWindow(CQuillbox*, int, const wchar_t*)
{
    return nullptr;
}
#endif
