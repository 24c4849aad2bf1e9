// SkinViewer <skin.xml> [--screenshot out.png] [--size w,h] [--resources folder]
// Opens a skin in a real window, or renders it into a PNG file without showing anything.
// Images are looked up in --resources, by default the folder above the skin's folder (the
// product's skins name their images "Quillbox/x.png" from the skin root).
#include "CPngWriter.h"
#include "ToolMain.h"
#include "SkinViewerWindow.h"
#include "UniqueHandle.h"
#include <shlwapi.h>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct CViewerOptions {
    std::wstring strSkin;
    std::wstring strScreenshot;
    std::wstring strResources;
    // Zero means that no --size was given; WindowSize then chooses.
    SIZE size = {0, 0};
};

// Returns the exit code 2, so that ParseOptions can report a problem and leave in one statement.
int Usage(const wchar_t* pstrProblem)
{
    fwprintf(stderr, L"SkinViewer: %ls\nusage: SkinViewer <skin.xml> [--screenshot out.png] [--size w,h] "
                     L"[--resources folder]\n", pstrProblem);
    return 2;
}

// The first level removes the file name: two levels turn C:\skins\Quillbox\x.xml into C:\skins.
// The zeroed buffer and the copy of at most MAX_PATH - 1 characters keep the result terminated.
std::wstring ParentFolder(const std::wstring& path, int levels)
{
    wchar_t folder[MAX_PATH] = {};
    wcsncpy(folder, path.c_str(), MAX_PATH - 1);
    for (int i = 0; i < levels; ++i) ::PathRemoveFileSpecW(folder);
    return folder;
}

bool ParseSize(const wchar_t* pstrValue, SIZE& size)
{
    int cx = 0, cy = 0;
    wchar_t rest = 0;
    // The third field catches trailing text: "800,600" reads two fields and passes, "800,600x"
    // reads three and "800" one, and both fail.
    if (swscanf(pstrValue, L"%d,%d%lc", &cx, &cy, &rest) != 2) return false;
    // The caller's size is written after this check, so a refused value leaves it as it was.
    if (cx < 1 || cy < 1 || cx > 8192 || cy > 8192) return false;
    size = SIZE{cx, cy};
    return true;
}

// Answers 0 when the options are good, else the exit code after a message.
int ParseOptions(int argc, wchar_t** argv, CViewerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // An option that comes last has no value; it falls through to the "--" branch and is
        // reported as incomplete instead of reading past argv.
        const bool bHasValue = i + 1 < argc;
        if (arg == L"--screenshot" && bHasValue) {
            options.strScreenshot = Handles::FullPathOf(argv[++i]);
        } else if (arg == L"--resources" && bHasValue) {
            options.strResources = Handles::FullPathOf(argv[++i]);
        } else if (arg == L"--size" && bHasValue) {
            if (!ParseSize(argv[++i], options.size)) return Usage(L"--size takes w,h (1 to 8192 each)");
        } else if (arg.rfind(L"--", 0) == 0) {
            return Usage((L"unknown or incomplete option " + arg).c_str());
        } else if (options.strSkin.empty()) {
            options.strSkin = Handles::FullPathOf(arg);
        } else {
            return Usage(L"only one skin file");
        }
    }
    if (options.strSkin.empty()) return Usage(L"no skin file given");
    // PathFileExistsW also answers true for a folder, hence the second test.
    if (!::PathFileExistsW(options.strSkin.c_str()) || ::PathIsDirectoryW(options.strSkin.c_str()))
        return Usage((L"no skin file at " + options.strSkin).c_str());
    // Waits until the loop is over, because --resources may come after the skin on the command
    // line.
    if (options.strResources.empty()) options.strResources = ParentFolder(options.strSkin, 2);
    return 0;
}

SIZE WindowSize(const CViewerOptions& options, DuiLib::CPaintManagerUI& manager)
{
    // Testing the width is enough: ParseSize sets both sides together, each at least 1. Next comes
    // the skin's own size, then 800x600.
    if (options.size.cx > 0) return options.size;
    const SIZE skin = manager.GetInitSize();
    if (skin.cx > 0 && skin.cy > 0) return skin;
    return SIZE{800, 600};
}

// A frameless skin has no non-client area: the window is sized until its client area is.
void ResizeClientArea(HWND hWnd, SIZE size)
{
    // The second pass measures again and corrects what the first resize left. The limit of two
    // keeps a window that will not take the size from looping forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        RECT rcClient{}, rcWindow{};
        ::GetClientRect(hWnd, &rcClient);
        ::GetWindowRect(hWnd, &rcWindow);
        // The client rectangle starts at 0,0, so right is its width: for 800 wanted and 784 found,
        // the whole window grows by 16.
        const int dx = size.cx - rcClient.right;
        const int dy = size.cy - rcClient.bottom;
        if (dx == 0 && dy == 0) return;
        ::SetWindowPos(hWnd, nullptr, 0, 0, rcWindow.right - rcWindow.left + dx, rcWindow.bottom - rcWindow.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int SaveScreenshot(SkinViewerWindow& window, const std::wstring& path)
{
    RECT rc{};
    ::GetClientRect(window.GetHWND(), &rc);
    // The manager paints straight into a bitmap, so the window has to exist with its final size
    // but need not be visible.
    Handles::unique_hbitmap bitmap = ToolMain::PaintToBitmap(window.Manager(), rc);
    if (!bitmap) {
        fwprintf(stderr, L"SkinViewer: no bitmap of %ldx%ld\n", rc.right, rc.bottom);
        return 1;
    }
    if (!CPngWriter::Save(bitmap.Get(), path.c_str())) {
        fwprintf(stderr, L"SkinViewer: cannot write %ls\n", path.c_str());
        return 1;
    }
    wprintf(L"SkinViewer: %ls (%ldx%ld)\n", path.c_str(), rc.right, rc.bottom);
    return 0;
}

int RunViewer(const CViewerOptions& options)
{
    const bool bScreenshot = !options.strScreenshot.empty();
    // The last argument makes closing the window post the quit message that ends the loop below; a
    // screenshot runs no loop and needs none.
    SkinViewerWindow window(options.strSkin, options.strResources, !bScreenshot);
    const DWORD dwStyle = WS_OVERLAPPEDWINDOW | (bScreenshot ? 0 : WS_VISIBLE);
    if (window.Create(nullptr, L"SkinViewer", dwStyle, 0) == nullptr) {
        fwprintf(stderr, L"SkinViewer: the skin %ls could not be built\n", options.strSkin.c_str());
        return 1;
    }
    ResizeClientArea(window.GetHWND(), WindowSize(options, window.Manager()));
    if (bScreenshot) {
        // The result is kept while the window is destroyed, since painting needs it alive.
        const int nResult = SaveScreenshot(window, options.strScreenshot);
        ::DestroyWindow(window.GetHWND());
        return nResult;
    }
    window.CenterWindow();
    window.ShowWindow(true, true);
    MSG msg;
    // GetMessageW answers 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message that DuiLib has handled must not be dispatched a second time.
        if (DuiLib::CPaintManagerUI::TranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CViewerOptions options;
    // Bad arguments end the program here, before COM is started or a window is made.
    if (int nCode = ParseOptions(argc, argv, options); nCode != 0) return nCode;
    return ToolMain::Run(L"SkinViewer", [&] { return RunViewer(options); });
}
