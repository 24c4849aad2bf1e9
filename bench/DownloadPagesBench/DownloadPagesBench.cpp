// Opens the activity window through the real Quillbox.dll and the reference channel service
// on activities with 10, 100, 1,000 and 3,000 tax-patch rows and as many feedback rows, from
// ShowActivity to the first painted frame, the sizes taking turns in one run, and prints each
// size's median and spread and its ratio to the 10-row window (goals: 1,000 rows at most 2x,
// 3,000 rows at most 4x). The small window's time has two modes under Wine, so the default
// of 21 runs shows both and the sorted runs are printed. The reader and the window each
// fetch the activity from the channel service, so the service's GetActivityInfo is timed on
// its own as well, and the window's figures are also given without those two calls:
//   DownloadPagesBench [--runs N] [--check]
#include "BenchReport.h"
#include "PumpMessages.h"
#include "DuiLib/UIlib.h"
#include "ModulePath.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "PluginBeside.h"
#include "RowsActivity.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include "reader/IReader.h"
#include <windows.h>
#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kWindowClass = kDetailWindowClass;
constexpr int kSizes[] = {10, 100, 1000, 3000};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

int RowsOf(HWND window, const wchar_t* list)
{
    DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromHWND(window);
    auto* control = manager ? static_cast<DuiLib::CListUI*>(manager->FindControl(list)) : nullptr;
    return control ? control->GetCount() : -1;
}

// ShowActivity to the end of the first WM_PAINT of the window, in milliseconds; negative
// when the window did not show both pages with every row.
double OpenToFirstFrame(GetReaderFn getReader, int number, int nRows)
{
    const std::wstring id = std::to_wstring(number);
    const double t0 = TestUtil::NowMs();
    IReader* reader = getReader();
    const bool bShown = reader->ShowActivity(L"bench", 0, id.c_str());
    HWND window = bShown ? ::FindWindowW(kWindowClass, nullptr) : nullptr;
    if (window != nullptr) ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const double ms = TestUtil::NowMs() - t0;
    const bool bComplete = window != nullptr && RowsOf(window, L"TaxFiles") == nRows &&
                           RowsOf(window, L"FeedBack") == nRows;
    reader->Release();
    TestUtil::WaitUntil(
        [] {
            PumpMessages();
            return ::FindWindowW(kWindowClass, nullptr) == nullptr;
        },
        5000);
    return bComplete ? ms : -1;
}

// One GetActivityInfo of the reference service, in milliseconds.
double FetchMs(IChannelProxy* proxy, int number)
{
    CActivityInfo info;
    const double t0 = TestUtil::NowMs();
    static_cast<void>(proxy->GetActivityInfo(number, &info));
    return TestUtil::NowMs() - t0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nRuns = std::max(1, TestUtil::ArgInt(argc, argv, L"--runs", 21));
    BenchReport report(L"DownloadPagesBench", argc, argv);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path store = fs::path(temp) / (L"quill-pagesbench-" + std::to_wstring(::GetCurrentProcessId()));
    // Activity n + 1 has kSizes[n] rows of each kind.
    for (int n = 0; n < kSizeCount; ++n) RowsActivity::Write(store, n + 1, kSizes[n]);
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    PluginBeside modules;
    if (!modules.Load(L"DownloadPagesBench")) return 2;
    const GetReaderFn getReader = modules.getReader;
    IChannelProxy* proxy = modules.proxy;

    // Warm-up: skins, fonts and the libraries are loaded once, outside the figures.
    OpenToFirstFrame(getReader, 1, kSizes[0]);
    std::vector<double> window[kSizeCount], fetch[kSizeCount];
    bool bComplete = true;
    for (int i = 0; i < nRuns && bComplete && !report.Interrupted(); ++i) {
        for (int n = 0; n < kSizeCount; ++n) {
            window[n].push_back(OpenToFirstFrame(getReader, n + 1, kSizes[n]));
            fetch[n].push_back(FetchMs(proxy, n + 1));
            bComplete = bComplete && window[n].back() >= 0;
        }
    }
    std::error_code ignored;
    fs::remove_all(store, ignored);
    if (!bComplete || report.Interrupted()) return report.Fail(L"a window did not show all its rows; the figures mean nothing");

    wprintf(L"DownloadPagesBench: ShowActivity to the first painted frame (N + N rows), %d runs, median (fastest-slowest)\n",
            nRuns);
    CSpread spread[kSizeCount];
    for (int n = 0; n < kSizeCount; ++n) {
        spread[n] = BenchReport::SpreadOf(window[n]);
        const CSpread fetched = BenchReport::SpreadOf(fetch[n]);
        const std::wstring rows = std::to_wstring(kSizes[n]) + L" rows";
        BenchReport::PrintSpread((L"activity window, " + rows).c_str(), spread[n]);
        BenchReport::PrintSpread((L"  one GetActivityInfo (service), " + rows).c_str(), fetched);
        wprintf(L"  %-50ls %10.2f ms\n", (L"  window without its two fetches, " + rows).c_str(),
                spread[n].median - 2 * fetched.median);
    }
    std::vector<double> sorted = window[0];
    std::sort(sorted.begin(), sorted.end());
    wprintf(L"  every run of the 10-row window, sorted (ms):");
    for (double ms : sorted) wprintf(L" %.1f", ms);
    wprintf(L"\n");
    wprintf(L"  %-50ls %10.2fx\n", L"100 rows / 10 rows", BenchReport::Ratio(spread[1].median, spread[0].median));
    report.Goal(L"first frame, 1,000 rows / 10 rows", BenchReport::Ratio(spread[2].median, spread[0].median), 2.0);
    report.Goal(L"first frame, 3,000 rows / 10 rows", BenchReport::Ratio(spread[3].median, spread[0].median), 4.0);
    return report.Finish();
}
