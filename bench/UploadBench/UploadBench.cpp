// Uploads a batch of 100 required files of 1 MiB each through the upload page of the real
// Quillbox.dll and the reference channel service (the page's StartUpdate button, pressed
// with the mouse, to the end of its progress window), and copies the same files with
// CopyFileW and FlushFileBuffers, alternating the two in one run; prints the medians and
// their ratio (goal: at most 1.15x):
//   UploadBench [--files N | --sizes N,N,...] [--runs N] [--check]
// 99 files are uploaded ones still on disk, which the batch sends again; the first is given
// to its row by a drop from the shell. --check exits with 1 when the goal is missed.
// --sizes runs the benchmark once per batch size, each in a process of its own.
#include "DuiLib/UIlib.h"
#include "TestUtil.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include "PluginBeside.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include "reader/IReader.h"
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kWindowClass[] = L"Business Activity Detail Window";
constexpr int kActivity = 1;
constexpr size_t kFileBytes = 1 << 20;

std::string FileName(int n)
{
    return "资料" + std::to_string(n) + ".pdf";
}

// Bytes without long runs of zeros, so that nothing is stored as a hole.
void WriteFile(const fs::path& path, int seed)
{
    std::string bytes(kFileBytes, '\0');
    unsigned value = 2166136261u + static_cast<unsigned>(seed);
    for (char& c : bytes) {
        value = value * 16777619u + 1;
        c = static_cast<char>((value >> 13) | 1);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteActivity(const fs::path& store, int nFiles)
{
    std::string uploads, requirements = "{\"id\":9000,\"type\":101,\"params\":{\"fileType\":\"0\"}}";
    for (int i = 0; i < nFiles; ++i) {
        const std::string id = std::to_string(100 + i);
        uploads += (i ? "," : "") + std::string("{\"id\":") + id + ",\"requirementId\":" + id +
                   ",\"displayName\":\"资料" + std::to_string(i) + "\",\"fileTypes\":\"pdf\",\"state\":" +
                   (i == 0 ? "0" : "1,\"localFolder\":\"%STORE%\\\\local\\\\up\",\"fileName\":\"" + FileName(i) + "\"") + "}";
        requirements += ",{\"id\":" + id + ",\"type\":0,\"params\":{}}";
    }
    fs::create_directories(store / L"activities");
    std::ofstream(store / L"activities" / (std::to_wstring(kActivity) + L".json"), std::ios::binary)
        << "{\"title\":\"bench\",\"startDate\":\"2026-01-01\",\"endDate\":\"\",\"taskId\":1,\"contextId\":1,"
           "\"contextText\":\"bench\",\"contextCode\":1,\"valid\":true,\"uploads\":["
        << uploads << "],\"requirements\":[" << requirements << "]}";
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

DuiLib::CControlUI* Find(HWND window, const wchar_t* name)
{
    DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromHWND(window);
    return manager ? manager->FindControl(name) : nullptr;
}

POINT Centre(DuiLib::CControlUI* control)
{
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The shell's drop of one file at pt.
void DropFile(HWND window, POINT pt, const std::wstring& path)
{
    HGLOBAL drop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(::GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    files->pt = pt;
    files->fWide = TRUE;
    path.copy(reinterpret_cast<wchar_t*>(files + 1), path.size());
    ::GlobalUnlock(drop);
    ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

// One batch through the page: opens the activity afresh (the store forgets the last batch
// first), drops the missing file on its row and presses StartUpdate; milliseconds from the
// press to the end of the upload, negative when the batch did not upload every file.
double UploadThroughPage(GetReaderFn getReader, const fs::path& store, const fs::path& missing, int nFiles)
{
    std::error_code ignored;
    fs::remove(store / L"state.json", ignored);
    fs::remove(store / L"history.json", ignored);
    fs::remove_all(store / L"files", ignored);
    IReader* reader = getReader();
    double ms = -1;
    if (reader->ShowActivity(L"bench", 0, std::to_wstring(kActivity).c_str())) {
        HWND window = ::FindWindowW(kWindowClass, nullptr);
        DuiLib::CControlUI* start = nullptr;
        TestUtil::WaitUntil([&] {
            Pump();
            start = window ? Find(window, L"StartUpdate") : nullptr;
            return start != nullptr && start->GetPos().right > 0;
        }, 5000);
        auto* list = window ? static_cast<DuiLib::CListUI*>(Find(window, L"MustUpload")) : nullptr;
        if (start != nullptr && list != nullptr && list->GetCount() == nFiles) {
            DropFile(window, Centre(list->GetItemAt(0)), missing.wstring());
            const LPARAM at = MAKELPARAM(Centre(start).x, Centre(start).y);
            const double t0 = TestUtil::NowMs();
            ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
            ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessageW(window, WM_LBUTTONUP, 0, at);
            ms = TestUtil::NowMs() - t0;
            size_t stored = 0;
            for (const auto& entry : fs::directory_iterator(store / L"files", ignored)) stored += entry.is_regular_file();
            if (stored != static_cast<size_t>(nFiles) || start->IsEnabled()) ms = -1;
        }
    }
    reader->Release();
    TestUtil::WaitUntil([] {
        Pump();
        return ::FindWindowW(kWindowClass, nullptr) == nullptr;
    }, 5000);
    return ms;
}

// The service's UploadFiles alone on the same files, as the progress window's worker calls it.
double UploadFilesOnly(IChannelProxy* proxy, const fs::path& store, const std::vector<fs::path>& sources)
{
    std::error_code ignored;
    fs::remove(store / L"history.json", ignored);
    fs::remove_all(store / L"files", ignored);
    BaseLib::CList<CUploadFileInfo> batch(true);
    for (size_t i = 0; i < sources.size(); ++i) {
        auto* info = new CUploadFileInfo;
        info->m_nId = static_cast<int>(100 + i);
        info->m_nRequirementId = info->m_nId;
        info->m_strLocalFolder = sources[i].parent_path().c_str();
        info->m_strFileName = sources[i].filename().c_str();
        batch.Add(info);
    }
    const double t0 = TestUtil::NowMs();
    const bool bDone = proxy->UploadFiles(1, L"bench", &batch, 1);
    return bDone ? TestUtil::NowMs() - t0 : -1;
}

// The same files copied side by side into a folder, each flushed to disk.
double CopyAndFlush(const std::vector<fs::path>& sources, const fs::path& target)
{
    std::error_code ignored;
    fs::remove_all(target, ignored);
    fs::create_directories(target);
    const double t0 = TestUtil::NowMs();
    for (const fs::path& source : sources) {
        const fs::path copy = target / source.filename();
        if (!::CopyFileW(source.c_str(), copy.c_str(), FALSE)) return -1;
        Handles::unique_file file(::CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file || !::FlushFileBuffers(file.Get())) return -1;
    }
    return TestUtil::NowMs() - t0;
}

// This program again with "--files N" for each size of the list and the other arguments as
// given; the first failing run's exit code, 0 when all succeeded.
int RunEachSize(const wchar_t* pstrSizes, int argc, wchar_t** argv)
{
    std::wstring others;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--sizes") == 0 || wcscmp(argv[i], L"--files") == 0) ++i;
        else others += L" " + std::wstring(argv[i]);
    }
    int result = 0;
    for (const wchar_t* p = pstrSizes; *p != L'\0';) {
        wchar_t* end = nullptr;
        const long nFiles = wcstol(p, &end, 10);
        if (end == p || nFiles <= 0) {
            fwprintf(stderr, L"UploadBench: --sizes takes file counts separated by commas\n");
            return 1;
        }
        std::wstring command = L"\"" + TestUtil::ExeFolder() + L"\\UploadBench.exe\" --files " +
                               std::to_wstring(nFiles) + others;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        DWORD code = 1;
        if (::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            Handles::unique_handle owned(process.hProcess), thread(process.hThread);
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &code);
        }
        if (code != 0 && result == 0) result = static_cast<int>(code);
        p = *end == L',' ? end + 1 : end;
    }
    return result;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (wcscmp(argv[i], L"--sizes") == 0) return RunEachSize(argv[i + 1], argc, argv);
    }
    const int nFiles = TestUtil::ArgInt(argc, argv, L"--files", 100);
    const int nRuns = TestUtil::ArgInt(argc, argv, L"--runs", 7);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path root = fs::path(temp) / (L"quill-uploadbench-" + std::to_wstring(::GetCurrentProcessId()));
    const fs::path store = root / L"store";
    fs::create_directories(store / L"local" / L"up");
    fs::create_directories(root / L"user");
    WriteActivity(store, nFiles);
    std::vector<fs::path> sources;
    const fs::path missing = root / L"user" / TestUtil::Wide(FileName(0));
    WriteFile(missing, 0);
    sources.push_back(missing);
    for (int i = 1; i < nFiles; ++i) {
        sources.push_back(store / L"local" / L"up" / TestUtil::Wide(FileName(i)));
        WriteFile(sources.back(), i);
    }
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    PluginBeside modules;
    if (!modules.Load(L"UploadBench")) return 1;
    const GetReaderFn getReader = modules.getReader;
    IChannelProxy* proxy = modules.proxy;

    // Warm-up: skins, fonts, libraries and the file cache, outside the figures.
    UploadThroughPage(getReader, store, missing, nFiles);
    CopyAndFlush(sources, root / L"copies");
    std::vector<double> page, service, copy;
    bool bComplete = true;
    for (int i = 0; i < nRuns; ++i) {
        page.push_back(UploadThroughPage(getReader, store, missing, nFiles));
        service.push_back(UploadFilesOnly(proxy, store, sources));
        copy.push_back(CopyAndFlush(sources, root / L"copies"));
        bComplete = bComplete && page.back() >= 0 && service.back() >= 0 && copy.back() >= 0;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    if (!bComplete) {
        fwprintf(stderr, L"UploadBench: a batch did not upload every file; the figures mean nothing\n");
        return 1;
    }
    const double msPage = TestUtil::Median(page);
    const double msCopy = TestUtil::Median(copy);
    const double msService = TestUtil::Median(service);
    const double ratio = msCopy > 0 ? msPage / msCopy : 0;
    wprintf(L"UploadBench: %d files of 1 MiB, median of %d runs\n", nFiles, nRuns);
    wprintf(L"%-44ls %10.2f ms %8.2fx   (goal <= 1.15x)\n", L"StartUpdate: press to end of the batch", msPage, ratio);
    wprintf(L"%-44ls %10.2f ms %8.2fx\n", L"the service's UploadFiles alone", msService,
            msCopy > 0 ? msService / msCopy : 0);
    wprintf(L"%-44ls %10.2f ms %8.2fx\n", L"CopyFileW + FlushFileBuffers", msCopy, 1.0);
    if (TestUtil::HasArg(argc, argv, L"--check") && ratio > 1.15) return 1;
    return 0;
}
