#pragma once
// Acting while a modal loop runs: a thread timer of the calling thread ticks inside any
// message loop of that thread (ours, DuiLib's, the system's dialogs) and runs a step until
// it answers true.
#include <windows.h>
#include "DuiLib/UIlib.h"
#include <functional>
#include <map>
#include <string>

class ModalSteps {
public:
    explicit ModalSteps(std::function<bool()> step, UINT ms = 10) : m_step(std::move(step))
    {
        m_nTimer = ::SetTimer(nullptr, 0, ms, &ModalSteps::Tick);
        Running()[m_nTimer] = this;
    }
    ~ModalSteps() { Stop(); }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    bool Done() const { return m_bDone; }

private:
    void Stop()
    {
        if (!m_nTimer) return;
        ::KillTimer(nullptr, m_nTimer);
        Running().erase(m_nTimer);
        m_nTimer = 0;
    }
    static std::map<UINT_PTR, ModalSteps*>& Running()
    {
        static std::map<UINT_PTR, ModalSteps*> s_running;
        return s_running;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        auto it = Running().find(id);
        if (it == Running().end()) return;
        ModalSteps* self = it->second;
        // A step may run a nested modal loop in which this timer ticks again.
        if (self->m_bInStep) return;
        self->m_bInStep = true;
        const bool done = self->m_step();
        self->m_bInStep = false;
        if (done) {
            self->m_bDone = true;
            self->Stop();
        }
    }

    std::function<bool()> m_step;
    UINT_PTR m_nTimer = 0;
    bool m_bInStep = false;
    bool m_bDone = false;
};

struct OwnWindowSearch {
    const wchar_t* name;
    HWND found;
    static BOOL CALLBACK Match(HWND window, LPARAM param)
    {
        auto* s = reinterpret_cast<OwnWindowSearch*>(param);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) || wcscmp(name, s->name) != 0)
            return TRUE;
        s->found = window;
        return FALSE;
    }
};

// The visible top-level window of this process with that class, or null.
inline HWND FindOwnWindow(const wchar_t* className)
{
    OwnWindowSearch search{className, nullptr};
    ::EnumWindows(&OwnWindowSearch::Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Presses a DuiLib control of the window the way a mouse does, at its centre. The messages
// are posted, so a handler that opens a modal window of its own does not block the caller.
inline bool ClickControl(HWND window, const wchar_t* name)
{
    DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromHWND(window);
    DuiLib::CControlUI* control = manager ? manager->FindControl(name) : nullptr;
    if (!control) return false;
    const RECT pos = control->GetPos();
    if (pos.right <= pos.left || pos.bottom <= pos.top) return false;
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    return true;
}
