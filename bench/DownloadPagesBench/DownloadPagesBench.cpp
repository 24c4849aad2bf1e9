// Opens the activity window through the real Quillbox.dll and the reference channel service
// on an activity with 1,000 tax-patch rows and 1,000 feedback rows, and on the same activity
// with 10 of each, from ShowActivity to the first painted frame, alternating the two in one
// run, and prints the medians and their ratio (goal: at most 2x). The reader and the window
// each fetch the activity from the channel service, so the service's GetActivityInfo is timed
// on its own as well, and the window's figures are also given without those two calls:
//   DownloadPagesBench [--rows N] [--runs N] [--check]
// --check exits with 1 when the goal is missed.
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
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kWindowClass[] = L"Business Activity Detail Window";
constexpr int kSmallRows = 10;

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
            RowsActivity::Pump();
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
    const int nRows = TestUtil::ArgInt(argc, argv, L"--rows", 1000);
    const int nRuns = TestUtil::ArgInt(argc, argv, L"--runs", 9);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path store = fs::path(temp) / (L"quill-pagesbench-" + std::to_wstring(::GetCurrentProcessId()));
    RowsActivity::Write(store, 1, kSmallRows);
    RowsActivity::Write(store, 2, nRows);
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    PluginBeside modules;
    if (!modules.Load(L"DownloadPagesBench")) return 1;
    const GetReaderFn getReader = modules.getReader;
    IChannelProxy* proxy = modules.proxy;

    // Warm-up: skins, fonts and the libraries are loaded once, outside the figures.
    OpenToFirstFrame(getReader, 1, kSmallRows);
    std::vector<double> small, large, fetchSmall, fetchLarge;
    bool bComplete = true;
    for (int i = 0; i < nRuns; ++i) {
        small.push_back(OpenToFirstFrame(getReader, 1, kSmallRows));
        large.push_back(OpenToFirstFrame(getReader, 2, nRows));
        fetchSmall.push_back(FetchMs(proxy, 1));
        fetchLarge.push_back(FetchMs(proxy, 2));
        bComplete = bComplete && small.back() >= 0 && large.back() >= 0;
    }
    std::error_code ignored;
    fs::remove_all(store, ignored);
    if (!bComplete) {
        fwprintf(stderr, L"DownloadPagesBench: a window did not show all its rows; the figures mean nothing\n");
        return 1;
    }

    const double msSmall = TestUtil::Median(small);
    const double msLarge = TestUtil::Median(large);
    const double ratio = msSmall > 0 ? msLarge / msSmall : 0;
    const double msFetchSmall = TestUtil::Median(fetchSmall);
    const double msFetchLarge = TestUtil::Median(fetchLarge);
    const double msOwnSmall = msSmall - 2 * msFetchSmall;
    const double msOwnLarge = msLarge - 2 * msFetchLarge;
    wprintf(L"DownloadPagesBench: ShowActivity to the first painted frame, median of %d runs\n", nRuns);
    wprintf(L"%-32ls %14ls %14ls %8ls\n", L"", L"10 + 10 rows", L"large", L"ratio");
    wprintf(L"%-32ls %11.2f ms %11.2f ms %7.2fx   (goal <= 2x; large = %d + %d rows)\n", L"activity window", msSmall,
            msLarge, ratio, nRows, nRows);
    wprintf(L"%-32ls %11.2f ms %11.2f ms %7.2fx\n", L"one GetActivityInfo (service)", msFetchSmall, msFetchLarge,
            msFetchSmall > 0 ? msFetchLarge / msFetchSmall : 0);
    wprintf(L"%-32ls %11.2f ms %11.2f ms %7.2fx\n", L"window without its two fetches", msOwnSmall, msOwnLarge,
            msOwnSmall > 0 ? msOwnLarge / msOwnSmall : 0);
    if (TestUtil::HasArg(argc, argv, L"--check") && ratio > 2.0) return 1;
    return 0;
}
