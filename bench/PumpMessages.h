#pragma once
// Handles every message queued for this thread now, and what handling them posts, without
// waiting: the benchmarks' windows finish their posted work (deferred rows, closing) here.
#include <windows.h>

inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
