// Transfer figures side by side: DownloadFile of a 100 MiB file through ProgressWindow and
// the reference channel against CopyFileW of the same file, and the time from the worker's
// post to RunModal's return.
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
    std::vector<unsigned char> chunk(1 << 20);
    unsigned int state = 12345;
    for (size_t m = 0; m < mebibytes; ++m) {
        for (unsigned char& byte : chunk) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<unsigned char>((state >> 16) | 1);
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)) return false;
    }
    return true;
}

struct Download {
    double ms = -1;
    double closeDelayMs = -1;
};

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
    Handles::unique_file file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !FlushFileBuffers(file.Get())) return -1;
    return NowMs() - start;
}

// The channel's DownloadFile called on this thread, without the window and its worker.
double DirectDownload(const std::wstring& folder, const wchar_t* name)
{
    Handles::unique_hmodule library = Handles::LoadLibraryBeside((ExeFolder() + L"\\LinkAgent.dll").c_str());
    auto get = library ? reinterpret_cast<GetChannelProxyFn>(
                             reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetChannelProxy")))
                       : nullptr;
    IChannelProxy* proxy = get ? get() : nullptr;
    if (!proxy) return -1;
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
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + data.cFileName).c_str());
    } while (FindNextFileW(find.Get(), &data));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int closeRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"quill-transfer-bench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring store = root + L"\\store";
    const std::wstring files = store + L"\\files";
    const std::wstring target = root + L"\\target";
    for (const std::wstring& folder : {root, store, files, target}) CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());
    CLog::Instance()->SetFilePath((root + L"\\bench.log").c_str());
    DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    DuiLib::CPaintManagerUI::SetResourcePath((ExeFolder() + L"\\skin").c_str());

    const std::wstring source = files + L"\\big.bin";
    if (!WriteSource(source, 100)) {
        fprintf(stderr, "cannot write the 100 MiB source\n");
        return 1;
    }
    Handles::unique_file small(CreateFileW((files + L"\\small.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    small.Reset();

    // Rounds alternate the two ways, so the file cache favours neither.
    std::vector<double> copyMs, durableMs, directMs, windowMs;
    for (int i = 0; i < rounds + 1; ++i) {
        RemoveFolderFiles(target);
        const double start = NowMs();
        if (!CopyFileW(source.c_str(), (target + L"\\copy.bin").c_str(), FALSE)) {
            fprintf(stderr, "CopyFileW failed (%lu)\n", GetLastError());
            return 1;
        }
        const double copied = NowMs() - start;
        RemoveFolderFiles(target);
        const Download run = DownloadThroughWindow(target, L"big.bin");
        if (run.ms < 0) {
            fprintf(stderr, "DownloadFile through the window failed\n");
            return 1;
        }
        RemoveFolderFiles(target);
        const double durable = DurableCopy(source, target + L"\\copy.bin");
        RemoveFolderFiles(target);
        const double direct = DirectDownload(target, L"big.bin");
        if (durable < 0 || direct < 0) {
            fprintf(stderr, "durable copy or direct channel call failed\n");
            return 1;
        }
        if (i == 0) continue;   // warm-up
        copyMs.push_back(copied);
        durableMs.push_back(durable);
        directMs.push_back(direct);
        windowMs.push_back(run.ms);
    }

    std::vector<double> delays, smallMs;
    for (int i = 0; i < closeRuns; ++i) {
        const Download run = DownloadThroughWindow(target, L"small.txt");
        if (run.ms < 0) {
            fprintf(stderr, "small download failed\n");
            return 1;
        }
        delays.push_back(run.closeDelayMs);
        smallMs.push_back(run.ms);
    }

    const double copyMedian = Median(copyMs);
    const double windowMedian = Median(windowMs);
    printf("%-46s %12s %12s\n", "figure", "measured", "goal");
    printf("%-46s %9.1f ms %12s\n", "CopyFileW 100 MiB, median", copyMedian, "");
    printf("%-46s %9.1f ms %12s\n", "CopyFileW + FlushFileBuffers, median", Median(durableMs), "");
    printf("%-46s %9.1f ms %12s\n", "DownloadFile called directly, median", Median(directMs), "");
    printf("%-46s %9.1f ms %12s\n", "DownloadFile via ProgressWindow, median", windowMedian, "");
    printf("%-46s %11.3fx %11s\n", "ratio window / CopyFileW", windowMedian / copyMedian, "<= 1.10x");
    printf("%-46s %11.3fx %11s\n", "ratio window / durable copy", windowMedian / Median(durableMs), "");
    printf("%-46s %11.3fx %11s\n", "ratio window / direct channel call", windowMedian / Median(directMs), "");
    printf("%-46s %9.1f ms %12s\n", "DownloadFile of an empty file via window, median", Median(smallMs), "");
    printf("%-46s %9.3f ms %12s\n", "worker post -> RunModal return, median", Median(delays), "");
    printf("%-46s %9.3f ms %9s ms\n", "worker post -> RunModal return, maximum",
           *std::max_element(delays.begin(), delays.end()), "<= 20");
    printf("(%d rounds of 100 MiB each way, %d close measurements)\n", rounds, closeRuns);

    RemoveFolderFiles(target);
    RemoveFolderFiles(files);
    RemoveFolderFiles(store);
    RemoveFolderFiles(root);
    for (const std::wstring& folder : {target, files, store, root}) RemoveDirectoryW(folder.c_str());
    return 0;
}
