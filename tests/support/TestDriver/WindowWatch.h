#pragma once
// Watches for windows that wait for an answer nobody is going to give: a message box, a
// system dialog (a message box, a file dialog, the folder picker), the file box, or any window
// that runs modally over a disabled owner (the editing window). One that stays open
// longer than the grace time and is not expected is reported with its class, caption and
// text, then closed, so a test or a benchmark ends in seconds instead of waiting for a
// timeout. The watch ticks on a thread timer of the thread that made it, so it runs inside
// whatever modal loop that thread is in; a thread that stops pumping stops the watch too.
#include <windows.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TestDriver {

using WindowPredicate = std::function<bool(HWND)>;

// "class "...", caption "...", text "..."": what the window shows, as far as it can be read
// without waiting for its thread (the message box's text, a skinned window's control texts,
// a dialog's static and edit texts).
std::wstring DescribeWindow(HWND hWnd);

// The window waits for an answer: a message box, a system dialog, the file box, or a window
// whose owner it disabled. Visible and enabled only: the innermost of nested modal windows.
bool IsAskingWindow(HWND hWnd);

class WindowWatch {
public:
    using Report = std::function<void(HWND hWnd, const std::wstring& description)>;

    explicit WindowWatch(Report report, DWORD graceMs = 3000);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Windows matching pred are expected while the watch lasts. The progress window (which
    // asks nothing and closes itself) is expected from the start.
    void Expect(WindowPredicate pred);
    int Reported() const { return m_nReported; }

private:
    struct CSeen {
        DWORD since = 0;
        DWORD reportedAt = 0;
        int closeAttempts = 0;
    };

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    static std::map<UINT_PTR, WindowWatch*>& Running();
    void Check();
    bool IsExpected(HWND hWnd) const;
    void Close(HWND hWnd, CSeen& seen);

    Report m_report;
    DWORD m_nGraceMs;
    std::vector<WindowPredicate> m_expected;
    std::map<HWND, CSeen> m_seen;
    UINT_PTR m_nTimer = 0;
    bool m_bInCheck = false;
    int m_nReported = 0;
};

} // namespace TestDriver
