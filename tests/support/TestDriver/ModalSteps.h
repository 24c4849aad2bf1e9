#pragma once
// Acting while a modal loop runs: a thread timer of the calling thread ticks inside any
// message loop of that thread (ours, DuiLib's, the system's dialogs) and runs a step until
// it answers true.
#include <windows.h>
#include "DuiLib/UIlib.h"
#include "TestDriver.h"
#include <functional>
#include <map>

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
    // While a test steps through modal windows itself, it expects them.
    static bool AnyRunning() { return !Running().empty(); }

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

// The visible system dialog (#32770) of this process, such as the folder picker, or null.
inline HWND FindSystemDialog()
{
    const TestDriver::WindowPredicate isDialog = TestDriver::IsSystemDialog();
    for (HWND window : TestDriver::TopLevelWindows()) {
        if (::IsWindowVisible(window) && isDialog(window)) return window;
    }
    return nullptr;
}

// Presses a DuiLib control of the window the way a mouse does, at its centre. Unlike
// TestDriver::Click the messages are posted, so a handler that opens a modal window of its
// own (the folder picker) does not run inside the step that clicked.
inline bool ClickControl(HWND window, const wchar_t* name)
{
    DuiLib::CControlUI* control = TestDriver::FindControl(window, name);
    if (!control) return false;
    const RECT pos = control->GetPos();
    if (pos.right <= pos.left || pos.bottom <= pos.top) return false;
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    return true;
}
