#pragma once
// Registering a window class that a library's code serves.
#include <windows.h>

namespace Handles {

// Registers the class, or keeps the one of that name and instance when it already has this
// procedure. The system frees the classes a library registered only when the process ends,
// so after a host unloads a library and loads it again at another address, a class of the
// same name and instance still points into the old image; it is replaced here. False when
// the class cannot be made to use wc's procedure.
inline bool RegisterOwnClass(const WNDCLASSEXW& wc)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing)) {
        if (existing.lpfnWndProc == wc.lpfnWndProc) return true;
        ::UnregisterClassW(wc.lpszClassName, wc.hInstance);
    }
    if (::RegisterClassExW(&wc)) return true;
    // Registered by another thread in between, or the stale class could not be removed
    // (a window of it still exists): usable only if it is ours.
    return ::GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing) && existing.lpfnWndProc == wc.lpfnWndProc;
}

} // namespace Handles
