// Transfer figures side by side in one run: DownloadFile of a 100 MiB file through
// ProgressWindow and the reference channel against the durable copy of the same file
// (CopyFileW, then FlushFileBuffers, as the channel flushes before it renames; goal: at most
// 1.10x), and the time from the worker's post to RunModal's return (goal: at most 20 ms).
// The channel library stays loaded for the whole run, so no round pays for loading it.
//   TransferBench [--rounds N] [--closes N] [--check]
#include "BenchReport.h"
#include "TestUtil.h"
#include "BaseLib/CLog.h"
#include "DuiLib/UIlib.h"
#include "UniqueHandle.h"
#include "data/CDownLoadFileInfo.h"
#include "dialogs/ProgressWindow.h"
#include "reader/IChannelProxy.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using TestUtil::ExeFolder;
using TestUtil::Median;
using TestUtil::NowMs;

// Bytes with no runs of zeros, so neither copy can skip any of them.
bool WriteSource(const std::wstring& path, size_t mebibytes)
{
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // The file is written in 1 MiB chunks, so memory use stays the same whatever the file size.
    std::vector<unsigned char> chunk(1 << 20);
    unsigned int state = 12345;
    for (size_t m = 0; m < mebibytes; ++m) {
        // Unsigned arithmetic wraps at 2^32 by definition, and | 1 keeps every byte odd and so
        // never zero. The first state is 3554416254; shifted right by 16 it is 54236, whose low
        // byte 0xDC becomes 0xDD. The state runs on from chunk to chunk.
        for (unsigned char& byte : chunk) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<unsigned char>((state >> 16) | 1);
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)) return false;
    }
    return true;
}

// The negative defaults mean failure: callers test ms < 0 before they use either figure.
struct Download {
    double ms = -1;
    double closeDelayMs = -1;
};

// The same name serves as server reference and local file name, so big.bin in the store arrives as
// big.bin in the folder. The clock starts after the window object is constructed and covers all of
// RunModal, closing included. A result other than 1 returns the failure defaults.
Download DownloadThroughWindow(const std::wstring& folder, const wchar_t* name)
{
    CDownLoadFileInfo record;
    record.m_nId = 1;
    record.m_strFileName = name;
    record.m_strServerRef = name;
    record.m_strLocalFolder = (folder + L"\\").c_str();
    ProgressWindow window(&record, 1);
    const double start = NowMs();
    const int result = window.RunModal();
    Download run;
    if (result != 1) return run;
    run.ms = NowMs() - start;
    run.closeDelayMs = window.GetCloseDelayMs();
    return run;
}

// CopyFileW, then the copy flushed to disk as the channel does before it renames its file.
double DurableCopy(const std::wstring& source, const std::wstring& target)
{
    const double start = NowMs();
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return -1;
    // FlushFileBuffers requires a handle with write access, and OPEN_EXISTING keeps the content
    // just copied. The flush covers the file's cached data, including what CopyFileW wrote through
    // its own handle.
    Handles::unique_file file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !FlushFileBuffers(file.Get())) return -1;
    return NowMs() - start;
}

// The channel's DownloadFile called on this thread, without the window and its worker.
double DirectDownload(IChannelProxy* proxy, const std::wstring& folder, const wchar_t* name)
{
    // The record is filled exactly as in DownloadThroughWindow, so the two timings differ by the
    // window and its worker alone.
    CDownLoadFileInfo record;
    record.m_nId = 1;
    record.m_strFileName = name;
    record.m_strServerRef = name;
    record.m_strLocalFolder = (folder + L"\\").c_str();
    const double start = NowMs();
    if (!proxy->DownloadFile(&record, 1)) return -1;
    return NowMs() - start;
}

void RemoveFolderFiles(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    Handles::unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return;
    // FindFirstFileW has already delivered the first entry, hence the test at the end. The
    // directory check skips "." and ".." as well as subfolders, which are left in place.
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + data.cFileName).c_str());
    } while (FindNextFileW(find.Get(), &data));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // At least one round and one close are run, so an uninterrupted run has a value for each
    // median.
    const int rounds = std::max(1, TestUtil::ArgInt(argc, argv, L"--rounds", 5));
    const int closeRuns = std::max(1, TestUtil::ArgInt(argc, argv, L"--closes", 20));
    BenchReport report(L"TransferBench", argc, argv);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the name is appended directly. The process
    // id keeps runs going on at the same time in separate folders.
    const std::wstring root = std::wstring(temp) + L"quill-transfer-bench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring store = root + L"\\store";
    const std::wstring files = store + L"\\files";
    const std::wstring target = root + L"\\target";
    // CreateDirectoryW makes only the last level of a path, so parents come before their children.
    for (const std::wstring& folder : {root, store, files, target}) CreateDirectoryW(folder.c_str(), nullptr);
    // Set before LinkAgent.dll is loaded below, so the library finds this store whenever it reads
    // the variable.
    SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());
    CLog::Instance()->SetFilePath((root + L"\\bench.log").c_str());
    DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    DuiLib::CPaintManagerUI::SetResourcePath((ExeFolder() + L"\\skin").c_str());

    // The progress window loads the same library through the plug-in's loader: this reference
    // keeps it in memory between the rounds.
    Handles::unique_hmodule library = Handles::LoadLibraryBeside((ExeFolder() + L"\\LinkAgent.dll").c_str());
    auto get = library ? reinterpret_cast<GetChannelProxyFn>(
                             reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetChannelProxy")))
                       : nullptr;
    // The proxy comes from the loaded library, so library must stay in scope for as long as proxy
    // is called.
    IChannelProxy* proxy = get ? get() : nullptr;
    if (!proxy) return report.Fail(L"no LinkAgent.dll beside the benchmark");

    const std::wstring source = files + L"\\big.bin";
    if (!WriteSource(source, 100)) return report.Fail(L"cannot write the 100 MiB source");
    Handles::unique_file small(CreateFileW((files + L"\\small.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle was opened without sharing; until it is closed, nobody else can open small.txt to
    // download it. Nothing is written, so the file stays empty.
    small.Reset();

    // Rounds alternate the two ways, so the file cache favours neither.
    std::vector<double> copyMs, durableMs, directMs, windowMs;
    // One round more than asked for: with the default of 5, six are run and five are kept.
    for (int i = 0; i < rounds + 1 && !report.Interrupted(); ++i) {
        // The target is emptied before each of the four ways, so each creates its file anew
        // instead of overwriting one, and clearing stays outside the timings.
        RemoveFolderFiles(target);
        const double start = NowMs();
        if (!CopyFileW(source.c_str(), (target + L"\\copy.bin").c_str(), FALSE))
            return report.Fail((L"CopyFileW failed " + std::to_wstring(GetLastError())).c_str());
        const double copied = NowMs() - start;
        RemoveFolderFiles(target);
        const Download run = DownloadThroughWindow(target, L"big.bin");
        if (run.ms < 0) return report.Fail(L"DownloadFile through the window failed");
        RemoveFolderFiles(target);
        const double durable = DurableCopy(source, target + L"\\copy.bin");
        RemoveFolderFiles(target);
        const double direct = DirectDownload(proxy, target, L"big.bin");
        if (durable < 0 || direct < 0) return report.Fail(L"durable copy or direct channel call failed");
        // Skipped only after the checks above, so a failure in the warm-up round still ends the
        // run.
        if (i == 0) continue;   // warm-up
        copyMs.push_back(copied);
        durableMs.push_back(durable);
        directMs.push_back(direct);
        windowMs.push_back(run.ms);
    }

    std::vector<double> delays, smallMs;
    // An empty file keeps the transfer itself short; what remains is mostly the cost of opening
    // and closing the window.
    for (int i = 0; i < closeRuns && !report.Interrupted(); ++i) {
        const Download run = DownloadThroughWindow(target, L"small.txt");
        if (run.ms < 0) return report.Fail(L"small download failed");
        delays.push_back(run.closeDelayMs);
        smallMs.push_back(run.ms);
    }

    // An interrupted run may leave the vectors short or empty, so it ends before any median is
    // taken.
    if (report.Interrupted()) return report.Fail(L"");
    const double windowMedian = Median(windowMs), durableMedian = Median(durableMs);
    wprintf(L"TransferBench: %d rounds of 100 MiB each way, %d downloads of an empty file; medians (fastest-slowest)\n",
            rounds, closeRuns);
    BenchReport::PrintSpread(L"CopyFileW", BenchReport::SpreadOf(copyMs));
    BenchReport::PrintSpread(L"CopyFileW + FlushFileBuffers (durable copy)", BenchReport::SpreadOf(durableMs));
    BenchReport::PrintSpread(L"DownloadFile called directly", BenchReport::SpreadOf(directMs));
    BenchReport::PrintSpread(L"DownloadFile via ProgressWindow", BenchReport::SpreadOf(windowMs));
    BenchReport::PrintSpread(L"empty file via ProgressWindow", BenchReport::SpreadOf(smallMs));
    const CSpread delay = BenchReport::SpreadOf(delays);
    BenchReport::PrintSpread(L"worker post -> RunModal return", delay);
    wprintf(L"  %-50ls %10.3fx\n", L"window / direct channel call", BenchReport::Ratio(windowMedian, Median(directMs)));
    wprintf(L"  %-50ls %10.3fx\n", L"window / CopyFileW", BenchReport::Ratio(windowMedian, Median(copyMs)));
    // Both sides flush to disk, which makes the durable copy the fair divisor: 220 ms against 200
    // ms is 1.10x, right at the limit. The two ratios printed above carry no goal.
    report.Goal(L"window / durable copy, 100 MiB", BenchReport::Ratio(windowMedian, durableMedian), 1.10);
    // Judged by the slowest close and not the median, so a single close above 20 ms misses the
    // goal.
    report.Goal(L"worker post -> RunModal return, slowest", delay.high, 20.0, L"ms");

    RemoveFolderFiles(target);
    RemoveFolderFiles(files);
    RemoveFolderFiles(store);
    RemoveFolderFiles(root);
    // RemoveDirectoryW removes only empty folders, so the files go first and then the folders,
    // children before parents.
    for (const std::wstring& folder : {target, files, store, root}) RemoveDirectoryW(folder.c_str());
    return report.Finish();
}
