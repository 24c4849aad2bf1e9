// Builds, lays out and paints 1,000 rows of five text columns as our list and as the
// system's report list view, and prints the figures side by side:
//   ListBench [--rows N] [--runs N] [--check]
// Then our list against itself: the first frame of 1,000 and 3,000 rows against 10 rows
// (goals 2x and 4x, the sizes taking turns), and memory per row at 100, 1,000 and 10,000
// rows (goal at most 1,000 B, within 1.25x of each other: linear).
// --check exits with 1 when a goal is missed (first frame <= 2x the list view, a repaint
// of 1,000 rows <= 1.5x one of 10 rows, and the goals above).
#include "BenchWindows.h"
#include "TestUtil.h"
#include <commctrl.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

using TestUtil::Median;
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

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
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

struct CMedians {
    double msFirstFrame;
    double msRepaint;
    bool bPainted;
};

template <typename TWindow>
CMedians Measure(int nRows, int nRuns, int nRepaints)
{
    std::vector<double> first, repaint;
    bool bPainted = true;
    for (int i = 0; i < nRuns; ++i) {
        CRunFigures figures = Run<TWindow>(nRows, nRepaints);
        first.push_back(figures.msFirstFrame);
        repaint.push_back(figures.msRepaint);
        bPainted = bPainted && figures.bPainted;
    }
    return CMedians{Median(first), Median(repaint), bPainted};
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

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nRows = std::max(TestUtil::ArgInt(argc, argv, L"--rows", 1000), 20);
    const int nRuns = TestUtil::ArgInt(argc, argv, L"--runs", 5);
    const int nRepaints = 50;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));

    // Warm-up: window classes, fonts and code pages are loaded once, outside the figures.
    Run<DuiListWindow>(10, 1);
    Run<ListViewWindow>(10, 1);

    const double ourBytes = BytesPerRow<DuiListWindow>(nRows);
    const double viewBytes = BytesPerRow<ListViewWindow>(nRows);
    const CMedians ourLarge = Measure<DuiListWindow>(nRows, nRuns, nRepaints);
    const CMedians ourSmall = Measure<DuiListWindow>(10, nRuns, nRepaints);
    const CMedians viewLarge = Measure<ListViewWindow>(nRows, nRuns, nRepaints);
    const CMedians viewSmall = Measure<ListViewWindow>(10, nRuns, nRepaints);

    const double firstRatio = Ratio(ourLarge.msFirstFrame, viewLarge.msFirstFrame);
    const double repaintRatio = Ratio(ourLarge.msRepaint, ourSmall.msRepaint);
    wprintf(L"ListBench: %d rows x %d columns, %dx%d client (%d rows visible), median of %d runs\n",
            nRows, kBenchColumns, kBenchWidth, kBenchHeight, kBenchVisibleRows, nRuns);
    wprintf(L"%-36ls %12ls %12ls %8ls %8ls\n", L"", L"our list", L"list view", L"ratio", L"goal");
    wprintf(L"%-36ls %9.2f ms %9.2f ms %7.2fx %8ls\n", L"first painted frame", ourLarge.msFirstFrame,
            viewLarge.msFirstFrame, firstRatio, L"<= 2x");
    wprintf(L"%-36ls %9.3f ms %9.3f ms\n", L"one repaint, 10 rows", ourSmall.msRepaint, viewSmall.msRepaint);
    wprintf(L"%-36ls %9.3f ms %9.3f ms\n", L"one repaint, all rows", ourLarge.msRepaint, viewLarge.msRepaint);
    wprintf(L"%-36ls %12.2fx %11.2fx %8ls %8ls\n", L"repaint ratio, all rows / 10 rows", repaintRatio,
            Ratio(viewLarge.msRepaint, viewSmall.msRepaint), L"", L"<= 1.5x");
    wprintf(L"%-36ls %10.0f B %10.0f B %7.2fx\n", L"memory per row (private bytes)", ourBytes, viewBytes,
            Ratio(ourBytes, viewBytes));
    // Our list against itself: the first frame as rows are added, and memory per row from
    // 100 to 10,000 rows (a row is a ListHorizontalElement with five labels).
    // The three sizes take turns, so a slow spell of the machine weighs on all of them alike.
    const int nFrameRuns = std::max(nRuns, 15);
    std::vector<double> frames[3];
    const int sizes[3] = {10, 1000, 3000};
    for (int i = 0; i < nFrameRuns; ++i)
        for (int k = 0; k < 3; ++k) frames[k].push_back(Run<DuiListWindow>(sizes[k], 0).msFirstFrame);
    const double first10 = Median(frames[0]);
    const double first1000 = Ratio(Median(frames[1]), first10);
    const double first3000 = Ratio(Median(frames[2]), first10);
    wprintf(L"first frame, medians of %d turns:\n", nFrameRuns);
    wprintf(L"%-36ls %9.2f ms %7.2fx %8ls\n", L"first frame, 10 rows", first10, 1.0, L"");
    wprintf(L"%-36ls %9.2f ms %7.2fx %8ls\n", L"first frame, 1,000 rows / 10 rows", Median(frames[1]), first1000, L"<= 2x");
    wprintf(L"%-36ls %9.2f ms %7.2fx %8ls\n", L"first frame, 3,000 rows / 10 rows", Median(frames[2]), first3000, L"<= 4x");
    double maxBytes = 0, minBytes = 0;
    for (int rows : {100, 1000, 10000}) {
        const double heapBytes = BytesPerRow<DuiListWindow>(rows, HeapBytesInUse);
        const double privateBytes = rows >= 1000 ? BytesPerRow<DuiListWindow>(rows) : heapBytes;
        const double bytes = std::max(heapBytes, privateBytes);
        maxBytes = rows == 100 ? bytes : std::max(maxBytes, bytes);
        minBytes = rows == 100 ? bytes : std::min(minBytes, bytes);
        wprintf(L"memory per row, %5d rows: heap in use %6.0f B, private %6.0f B %8ls\n", rows, heapBytes, privateBytes, L"<= 1000 B");
    }
    if (!ourLarge.bPainted || !viewLarge.bPainted) {
        fwprintf(stderr, L"ListBench: a window received no WM_PAINT; the figures mean nothing\n");
        return 1;
    }
    const bool lean = maxBytes <= 1000 && maxBytes <= minBytes * 1.25;
    if (TestUtil::HasArg(argc, argv, L"--check") && (firstRatio > 2.0 || repaintRatio > 1.5 || first1000 > 2.0 || first3000 > 4.0 || !lean))
        return 1;
    return 0;
}
