#include "reader/IActivityWindow.h"

#ifdef QUILL_HAVE_DUILIB
#include "window/DetailWindow.h"
#include <memory>

IActivityWindow* CreateActivityWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId)
{
    try {
        auto window = std::make_unique<DetailWindow>(reader, activityNumber, activityId);
        bool finalised = false;
        window->WatchFinal(&finalised);
        HWND hwnd = window->Create(nullptr, L"信息报送", 0x10CF0000, 0x02060000, 0, 0, 0, 0);
        // From the first message on the native window owns the object: its final message
        // deletes it, also when the creation fails half-way.
        DetailWindow* created = window.release();
        if (!hwnd) {
            if (!finalised) delete created;
            return nullptr;
        }
        created->WatchFinal(nullptr);
        created->CenterWindow();
        created->ShowAndActivate();
        return created;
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
