#pragma once
// Answers the system folder picker (OpenSelPathDialog) from a test.
#include <windows.h>
#include <functional>
#include <string>
#include <utility>

// How a test answers the folder picker: the picker runs its own modal loop on the calling
// thread, and that loop still dispatches the thread's timer messages. A thread timer looks
// for a visible top-level "#32770" window of this process; when it appears, the answer either
// posts IDCANCEL, or types a folder (absolute, or relative to the start folder) into the
// picker's name box, control 1152 under Wine, and posts IDOK. A thread in the multithreaded
// apartment blocks in the call while the picker runs on a COM host thread, so there another
// thread has to answer.
class PickerAnswer {
public:
    using Action = std::function<void(HWND picker)>;

    explicit PickerAnswer(Action action) : m_action(std::move(action))
    {
        s_pCurrent = this;
        m_nTimer = SetTimer(nullptr, 0, 50, &PickerAnswer::Tick);
    }
    ~PickerAnswer()
    {
        KillTimer(nullptr, m_nTimer);
        s_pCurrent = nullptr;
    }
    PickerAnswer(const PickerAnswer&) = delete;
    PickerAnswer& operator=(const PickerAnswer&) = delete;

    bool Answered() const { return m_bAnswered; }

    static HWND FindPicker()
    {
        HWND picker = nullptr;
        EnumWindows(&PickerAnswer::Match, reinterpret_cast<LPARAM>(&picker));
        return picker;
    }

    static void Cancel(HWND picker) { PostMessageW(picker, WM_COMMAND, IDCANCEL, 0); }
    static void Choose(HWND picker, const std::wstring& folder)
    {
        SetDlgItemTextW(picker, 1152, folder.c_str());
        PostMessageW(picker, WM_COMMAND, IDOK, 0);
    }

private:
    static BOOL CALLBACK Match(HWND window, LPARAM found)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || wcscmp(name, L"#32770") != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        PickerAnswer* self = s_pCurrent;
        if (!self || self->m_bAnswered) return;
        HWND picker = FindPicker();
        if (!picker) return;
        self->m_bAnswered = true;
        self->m_action(picker);
    }

    static inline PickerAnswer* s_pCurrent = nullptr;
    Action m_action;
    UINT_PTR m_nTimer = 0;
    bool m_bAnswered = false;
};
