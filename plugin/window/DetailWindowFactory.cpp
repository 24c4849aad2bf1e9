#include "reader/IActivityWindow.h"

// FIXME: the detail window does not exist yet; until it does no activity can be shown.
IActivityWindow* CreateActivityWindow(CQuillbox*, int, const wchar_t*)
{
    return nullptr;
}
