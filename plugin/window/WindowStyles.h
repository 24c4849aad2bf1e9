#pragma once
#include <windows.h>

// The styles of the plug-in's top-level windows (the activity window and the progress
// window), fixed by the client, which recognises its plug-ins' windows by them.
constexpr DWORD kPluginWindowStyle = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD kPluginWindowExStyle = WS_EX_COMPOSITED | WS_EX_APPWINDOW | WS_EX_STATICEDGE;
static_assert(kPluginWindowStyle == 0x10CF0000 && kPluginWindowExStyle == 0x02060000,
              "the client's window styles");

// The file message box: a captioned pop-up with a system menu (it keeps the plug-in's extended
// styles).
constexpr DWORD kFileBoxWindowStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
static_assert(kFileBoxWindowStyle == 0x96C80000, "the file box's window style");
