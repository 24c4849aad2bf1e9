// Opens the activity window through the real Quillbox.dll and the reference channel service
// with 1,000 tax-patch and 1,000 feedback rows, paints its first frame (layout and paint of
// the whole tree), then walks its whole accessibility tree as a screen reader does (every
// object's name, role and state through oleacc, objects made on first use), in the same run,
// alternating with a window of 10 rows of each, and prints the medians:
//   AccessibilityBench [--rows N] [--runs N] [--check]
// Goal: the walk of the large window takes at most 1x its first frame. --check exits with 1
// when the goal is missed.
#include "DuiLib/UIlib.h"
#include "PluginBeside.h"
#include "PumpMessages.h"
#include "RowsActivity.h"
#include "ScreenReader.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <windows.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kWindowClass[] = L"Business Activity Detail Window";
constexpr int kSmallRows = 10;

struct Figures {
    double msFrame = -1;
    double msWalk = -1;
    size_t nObjects = 0;
};

// The first frame and then the reader's walk of one freshly shown window.
Figures Measure(GetReaderFn getReader, int number, int nRows)
{
    Figures f;
    const std::wstring id = std::to_wstring(number);
    IReader* reader = getReader();
    HWND window = reader->ShowActivity(L"bench", 0, id.c_str()) ? ::FindWindowW(kWindowClass, nullptr) : nullptr;
    if (window != nullptr) {
        double t0 = TestUtil::NowMs();
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        f.msFrame = TestUtil::NowMs() - t0;
        t0 = TestUtil::NowMs();
        ScreenReader::Tree tree(window);
        f.msWalk = TestUtil::NowMs() - t0;
        f.nObjects = tree.Nodes().size();
        // Every row and its cells are in the tree: 2 lists of nRows rows, several objects each.
        if (f.nObjects < static_cast<size_t>(nRows) * 2 * 3) f.msWalk = -1;
    }
    reader->Release();
    TestUtil::WaitUntil(
        [] {
            PumpMessages();
            return ::FindWindowW(kWindowClass, nullptr) == nullptr;
        },
        5000);
    return f;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nRows = TestUtil::ArgInt(argc, argv, L"--rows", 1000);
    const int nRuns = TestUtil::ArgInt(argc, argv, L"--runs", 7);
    Handles::com_apartment com;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path store = fs::path(temp) / (L"quill-accessbench-" + std::to_wstring(::GetCurrentProcessId()));
    RowsActivity::Write(store, 1, kSmallRows);
    RowsActivity::Write(store, 2, nRows);
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    PluginBeside modules;
    if (!modules.Load(L"AccessibilityBench")) return 1;

    Measure(modules.getReader, 1, kSmallRows); // warm-up: skins, fonts, libraries
    std::vector<double> frameSmall, walkSmall, frameLarge, walkLarge;
    size_t nSmall = 0, nLarge = 0;
    bool bComplete = true;
    for (int i = 0; i < nRuns; ++i) {
        Figures s = Measure(modules.getReader, 1, kSmallRows);
        Figures l = Measure(modules.getReader, 2, nRows);
        frameSmall.push_back(s.msFrame);
        walkSmall.push_back(s.msWalk);
        frameLarge.push_back(l.msFrame);
        walkLarge.push_back(l.msWalk);
        nSmall = s.nObjects;
        nLarge = l.nObjects;
        bComplete = bComplete && s.msWalk >= 0 && l.msWalk >= 0 && s.msFrame >= 0 && l.msFrame >= 0;
    }
    std::error_code ignored;
    fs::remove_all(store, ignored);
    if (!bComplete) {
        fwprintf(stderr, L"AccessibilityBench: a window did not show, or its tree lacked rows; the figures mean nothing\n");
        return 1;
    }
    const double fs1 = TestUtil::Median(frameSmall), ws = TestUtil::Median(walkSmall);
    const double fl = TestUtil::Median(frameLarge), wl = TestUtil::Median(walkLarge);
    const double ratio = fl > 0 ? wl / fl : 0;
    const bool met = ratio <= 1.0;
    wprintf(L"AccessibilityBench: first frame vs a screen reader's walk of the whole tree, median of %d runs\n", nRuns);
    wprintf(L"%-26ls %16ls %16ls %8ls\n", L"", L"10 + 10 rows", L"large", L"growth");
    wprintf(L"%-26ls %13.2f ms %13.2f ms %7.1fx\n", L"first frame", fs1, fl, fs1 > 0 ? fl / fs1 : 0);
    wprintf(L"%-26ls %13.2f ms %13.2f ms %7.1fx   (%zu and %zu objects; large = %d + %d rows)\n", L"walk (name, role, state)",
            ws, wl, ws > 0 ? wl / ws : 0, nSmall, nLarge, nRows, nRows);
    wprintf(L"walk / first frame, large: %.2fx (goal <= 1x): %ls\n", ratio, met ? L"met" : L"missed");
    if (TestUtil::HasArg(argc, argv, L"--check") && !met) return 1;
    return 0;
}
