// A stand-in for the desktop client: loads Quillbox.dll from its own folder, shows one
// activity and runs the message loop while the plug-in has a window on screen.
//
//   QuillboxHost.exe [activityId] [--close-after <ms>] [--no-dialogs] [--click <control>]
//   (scripts/screenshots.sh takes pictures of the host's window on a virtual display;
//   --click presses a control of the activity window once, as a user would, so that a
//   picture can show another page)
#include "DuiLib/UIlib.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

enum ExitCode : int {
    kOk = 0,
    kBadArguments = 2,
    kNoPlugin = 3,
    kNoExport = 4,
    kNoReader = 5,
    kNotShown = 6,
};

struct Options {
    std::wstring strActivityId = L"1001";
    DWORD dwCloseAfter = 0;
    bool bNoDialogs = false;
    std::wstring strClick;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options, std::wstring& error)
{
    // Known before any error is reported, wherever it stands on the command line.
    options.bNoDialogs = _wgetenv(L"QUILL_NO_DIALOGS") != nullptr;
    for (int i = 1; i < argc; ++i)
        if (wcscmp(argv[i], L"--no-dialogs") == 0) options.bNoDialogs = true;
    bool idSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--no-dialogs") {
            continue;
        } else if (arg == L"--close-after") {
            if (i + 1 >= argc) {
                error = arg + L" needs a value";
                return false;
            }
            std::wstring value = argv[++i];
            wchar_t* end = nullptr;
            unsigned long ms = wcstoul(value.c_str(), &end, 10);
            if (value.empty() || *end != L'\0' || ms == 0) {
                error = L"--close-after needs a positive number of milliseconds";
                return false;
            }
            options.dwCloseAfter = static_cast<DWORD>(ms);
        } else if (arg == L"--click") {
            if (i + 1 >= argc || argv[i + 1][0] == L'\0') {
                error = arg + L" needs a control name";
                return false;
            }
            options.strClick = argv[++i];
        } else if (arg.rfind(L"--", 0) == 0 || idSeen) {
            error = L"unexpected argument " + arg;
            return false;
        } else {
            options.strActivityId = arg;
            idSeen = true;
        }
    }
    return true;
}

void Report(const Options& options, const std::wstring& message)
{
    fwprintf(stderr, L"QuillboxHost: %ls\n", message.c_str());
    fflush(stderr);
    if (!options.bNoDialogs) ::MessageBoxW(nullptr, message.c_str(), L"QuillboxHost", MB_OK | MB_ICONERROR);
}

struct WindowQuery {
    bool bVisibleOnly;
    bool bClose;
    int nCount;
};

BOOL CALLBACK VisitWindow(HWND hwnd, LPARAM param)
{
    auto* query = reinterpret_cast<WindowQuery*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process != ::GetCurrentProcessId()) return TRUE;
    if (query->bVisibleOnly && !::IsWindowVisible(hwnd)) return TRUE;
    ++query->nCount;
    if (query->bClose) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

int CountOwnWindows(bool visibleOnly, bool close = false)
{
    WindowQuery query{visibleOnly, close, 0};
    ::EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&query));
    return query.nCount;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

struct ControlSearch {
    const wchar_t* pstrName;
    DuiLib::CControlUI* pFound;
};

BOOL CALLBACK FindControlInWindow(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<ControlSearch*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(hwnd)) return TRUE;
    DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromHWND(hwnd);
    search->pFound = manager ? manager->FindControl(search->pstrName) : nullptr;
    return search->pFound == nullptr;
}

// Presses the named control with the mouse once it is laid out; false when it never is.
bool ClickWhenLaidOut(const std::wstring& name)
{
    const DWORD start = ::GetTickCount();
    do {
        PumpPending();
        ControlSearch search{name.c_str(), nullptr};
        ::EnumWindows(FindControlInWindow, reinterpret_cast<LPARAM>(&search));
        if (search.pFound && search.pFound->IsVisible()) {
            const RECT rc = search.pFound->GetPos();
            if (rc.right > rc.left && rc.bottom > rc.top) {
                const HWND window = search.pFound->GetManager()->GetPaintWindow();
                const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
                ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
                ::SendMessageW(window, WM_LBUTTONUP, 0, at);
                return true;
            }
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    } while (::GetTickCount() - start < 5000);
    return false;
}

// Runs until no window of this process is visible. WM_QUIT also ends it.
void RunWhileWindowVisible(const Options& options)
{
    UINT_PTR closeTimer = options.dwCloseAfter ? ::SetTimer(nullptr, 0, options.dwCloseAfter, nullptr) : 0;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == closeTimer && closeTimer) {
                ::KillTimer(nullptr, closeTimer);
                closeTimer = 0;
                CountOwnWindows(true, true);
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (CountOwnWindows(true) == 0) return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
}

// The plug-in's windows close asynchronously; their messages must run before the library
// that holds their window procedures is unloaded.
void DrainClosingWindows()
{
    DWORD start = ::GetTickCount();
    do {
        PumpPending();
        if (CountOwnWindows(false) == 0) return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    } while (::GetTickCount() - start < 2000);
}

int Run(int argc, wchar_t** argv)
{
    Options options;
    std::wstring error;
    if (!ParseOptions(argc, argv, options, error)) {
        Report(options, error);
        return kBadArguments;
    }

    // Empty when the host's own path is unknown: the plug-in is then not loaded at all,
    // rather than from the current drive's root or the search path.
    const std::wstring path = Handles::ModuleSibling(nullptr, L"Quillbox.dll");
    const PluginLibrary plugin = PluginLibrary::FromPath(path);
    if (!plugin.IsLoaded()) {
        const DWORD error = plugin.GetError();
        Report(options, L"cannot load " + (path.empty() ? std::wstring(L"Quillbox.dll beside the host") : path) +
                            L" (error " + std::to_wstring(error) + L")");
        return kNoPlugin;
    }
    const GetReaderFn getReader = plugin.GetReaderEntry();
    if (!getReader) {
        Report(options, L"Quillbox.dll has no GetReader export");
        return kNoExport;
    }
    IReader* reader = getReader();
    if (!reader) {
        Report(options, L"GetReader returned no reader");
        return kNoReader;
    }

    int code = kOk;
    if (reader->ShowActivity(L"QuillboxHost", 0, options.strActivityId.c_str())) {
        if (!options.strClick.empty() && !ClickWhenLaidOut(options.strClick))
            Report(options, L"no control " + options.strClick + L" to click");
        RunWhileWindowVisible(options);
    } else {
        Report(options, L"activity " + options.strActivityId + L" could not be shown");
        code = kNotShown;
    }
    reader->Release();
    DrainClosingWindows();
    return code;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        return Run(__argc, __wargv);
    } catch (...) {
        fwprintf(stderr, L"QuillboxHost: unexpected failure\n");
        return 1;
    }
}
