// Rows of five text columns in our list, measured in one run against the same list with 10
// rows and against the system's report list view:
// - memory per row at 100, 1,000 and 10,000 rows, ours and the list view's (goals: at most
//   1,000 B per row, and linear: the largest per-row figure at most 1.25x the smallest);
// - the first painted frame of 1,000 and 3,000 rows against 10 rows (goals: at most 2x and
//   4x), and a repaint of 1,000 rows against one of 10 (goal: at most 1.5x: only the visible
//   rows are painted).
//   ListBench [--runs N] [--check]
#include "BenchReport.h"
#include "PumpMessages.h"
#include "BenchWindows.h"
#include "TestUtil.h"
#include <commctrl.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

using TestUtil::NowMs;

struct CRunFigures {
    double msFirstFrame = 0;
    double msRepaint = 0;
    bool bPainted = false;
};

// Committed private memory of the process, summed over its address space. (Wine leaves
// the private-usage counter of GetProcessMemoryInfo at zero, so it is counted here.)
long long PrivateBytes()
{
    long long total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const BYTE* p = nullptr; ::VirtualQuery(p, &info, sizeof(info)) == sizeof(info);
         p = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += static_cast<long long>(info.RegionSize);
        if (info.RegionSize == 0) break;
    }
    return total;
}

// Bytes of the blocks in use on every heap of the process, with their overhead: unlike
// committed pages, it sees a hundred rows that fit into pages the heap already had.
long long HeapBytesInUse()
{
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    long long total = 0;
    for (HANDLE heap : heaps) {
        if (!::HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData + entry.cbOverhead;
        ::HeapUnlock(heap);
    }
    return total;
}

void PaintNow(HWND hWnd)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

template <typename TWindow>
HWND Open(TWindow& window)
{
    HWND hWnd = window.Create(nullptr, L"ListBench", WS_POPUP | WS_VISIBLE, 0, 0, 0, kBenchWidth, kBenchHeight);
    if (hWnd != nullptr) ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    return hWnd;
}

// One window from nothing to its first painted frame, then nRepaints full repaints.
template <typename TWindow>
CRunFigures Run(int nRows, int nRepaints)
{
    CRunFigures figures;
    const double t0 = NowMs();
    TWindow window(nRows);
    HWND hWnd = Open(window);
    if (hWnd == nullptr) return figures;
    PaintNow(hWnd);
    figures.msFirstFrame = NowMs() - t0;
    figures.bPainted = window.GetPaintCount() > 0;
    const double t1 = NowMs();
    for (int i = 0; i < nRepaints; ++i) PaintNow(hWnd);
    figures.msRepaint = nRepaints > 0 ? (NowMs() - t1) / nRepaints : 0;
    ::DestroyWindow(hWnd);
    PumpMessages();
    return figures;
}

// Private bytes (or heap bytes in use) a window of nRows costs beyond one of 10 rows, per
// extra row. Both windows stay open while measured, so the second cannot reuse what the
// first gave back.
template <typename TWindow>
double BytesPerRow(int nRows, long long (*measure)() = PrivateBytes)
{
    const long long before = measure();
    TWindow small(10);
    HWND hSmall = Open(small);
    PaintNow(hSmall);
    const long long withSmall = measure();
    TWindow large(nRows);
    HWND hLarge = Open(large);
    PaintNow(hLarge);
    const long long withLarge = measure();
    ::DestroyWindow(hLarge);
    ::DestroyWindow(hSmall);
    PumpMessages();
    const long long perWindowOf10 = withSmall - before;
    return static_cast<double>((withLarge - withSmall) - perWindowOf10) / (nRows - 10);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nRuns = std::max(1, TestUtil::ArgInt(argc, argv, L"--runs", 7));
    const int nRepaints = 50;
    BenchReport report(L"ListBench", argc, argv);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));

    // Warm-up: window classes, fonts and code pages are loaded once, outside the figures.
    Run<DuiListWindow>(10, 1);
    Run<ListViewWindow>(10, 1);

    wprintf(L"ListBench: rows of %d text columns, %dx%d client (%d rows visible); medians of %d runs (fastest-slowest)\n",
            kBenchColumns, kBenchWidth, kBenchHeight, kBenchVisibleRows, nRuns);
    const int memorySizes[] = {100, 1000, 10000};
    double ourLow = 0, ourHigh = 0, ourAt1000 = 0;
    for (int nRows : memorySizes) {
        // Committed pages miss a hundred rows that fit into pages the heap already had; the
        // heap's own count of blocks in use sees them.
        const double ours = std::max(BytesPerRow<DuiListWindow>(nRows, HeapBytesInUse),
                                     nRows >= 1000 ? BytesPerRow<DuiListWindow>(nRows) : 0.0);
        const double view = BytesPerRow<ListViewWindow>(nRows);
        wprintf(L"  %-50ls %8.0f B  list view %6.0f B  %6.2fx\n",
                (L"memory per row, " + std::to_wstring(nRows) + L" rows").c_str(), ours, view, BenchReport::Ratio(ours, view));
        ourLow = ourLow == 0 ? ours : std::min(ourLow, ours);
        ourHigh = std::max(ourHigh, ours);
        if (nRows == 1000) ourAt1000 = ours;
    }

    const int frameSizes[] = {10, 1000, 3000};
    std::vector<double> first[3], repaint[2];
    bool bPainted = true;
    for (int i = 0; i < nRuns && !report.Interrupted(); ++i) {
        for (int n = 0; n < 3; ++n) {
            const CRunFigures figures = Run<DuiListWindow>(frameSizes[n], n < 2 ? nRepaints : 0);
            first[n].push_back(figures.msFirstFrame);
            if (n < 2) repaint[n].push_back(figures.msRepaint);
            bPainted = bPainted && figures.bPainted;
        }
    }
    if (!bPainted || report.Interrupted()) return report.Fail(L"a window received no WM_PAINT; the figures mean nothing");
    CSpread frames[3];
    for (int n = 0; n < 3; ++n) {
        frames[n] = BenchReport::SpreadOf(first[n]);
        BenchReport::PrintSpread((L"first painted frame, " + std::to_wstring(frameSizes[n]) + L" rows").c_str(), frames[n]);
    }
    const CSpread repaint10 = BenchReport::SpreadOf(repaint[0]), repaint1000 = BenchReport::SpreadOf(repaint[1]);
    BenchReport::PrintSpread(L"one repaint, 10 rows", repaint10);
    BenchReport::PrintSpread(L"one repaint, 1000 rows", repaint1000);

    report.Goal(L"memory per row, 1,000 rows", ourAt1000, 1000, L"B");
    report.Goal(L"memory per row, largest / smallest of 100-10,000", BenchReport::Ratio(ourHigh, ourLow), 1.25);
    report.Goal(L"first frame, 1,000 rows / 10 rows", BenchReport::Ratio(frames[1].median, frames[0].median), 2.0);
    report.Goal(L"first frame, 3,000 rows / 10 rows", BenchReport::Ratio(frames[2].median, frames[0].median), 4.0);
    report.Goal(L"repaint, 1,000 rows / 10 rows", BenchReport::Ratio(repaint1000.median, repaint10.median), 1.5);
    return report.Finish();
}
