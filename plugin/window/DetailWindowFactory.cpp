#include "reader/IActivityWindow.h"
#include "window/DetailWindow.h"
#include <memory>

IActivityWindow* CreateActivityWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId)
{
    try {
        auto window = std::make_unique<DetailWindow>(reader, activityNumber, activityId);
        if (!window->CreateNativeWindow()) return nullptr;
        // From here the native window owns the object: its final message deletes it.
        DetailWindow* created = window.release();
        created->CenterWindow();
        created->ShowAndActivate();
        return created;
    } catch (...) {
        return nullptr;
    }
}
