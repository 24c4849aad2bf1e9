// Uploads batches of 25, 50 and 100 required files of 1 MiB each through the upload page of
// the real Quillbox.dll and the reference channel service (the page's StartUpdate button,
// pressed with the mouse, to the end of its progress window), and copies the same files with
// CopyFileW and FlushFileBuffers, the sizes and the two ways taking turns in one run; prints
// the medians and their ratios (goal: at most 1.15x at each size):
//   UploadBench [--files N] [--runs N] [--check]
// --files measures that one size instead. Every row gets its file by a drop from the shell
// before the press, as a user drags files from the Explorer; a batch sends only files not
// uploaded yet.
#include "BenchReport.h"
#include "PumpMessages.h"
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
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kWindowClass = kDetailWindowClass;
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

// Activity nFiles asks for nFiles files.
void WriteActivity(const fs::path& store, int nFiles)
{
    std::string uploads, requirements = "{\"id\":9000,\"type\":101,\"params\":{\"fileType\":\"0\"}}";
    for (int i = 0; i < nFiles; ++i) {
        const std::string id = std::to_string(100 + i);
        uploads += (i ? "," : "") + std::string("{\"id\":") + id + ",\"requirementId\":" + id +
                   ",\"displayName\":\"资料" + std::to_string(i) + "\",\"fileTypes\":\"pdf\",\"state\":0}";
        requirements += ",{\"id\":" + id + ",\"type\":0,\"params\":{}}";
    }
    fs::create_directories(store / L"activities");
    std::ofstream(store / L"activities" / (std::to_wstring(nFiles) + L".json"), std::ios::binary)
        << "{\"title\":\"bench\",\"startDate\":\"2026-01-01\",\"endDate\":\"\",\"taskId\":1,\"contextId\":1,"
           "\"contextText\":\"bench\",\"contextCode\":1,\"valid\":true,\"uploads\":["
        << uploads << "],\"requirements\":[" << requirements << "]}";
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

// Scrolls the list until row is wholly inside its visible part, so a drop at its centre lands
// on it; false when it cannot be brought there.
bool BringIntoView(DuiLib::CListUI* list, DuiLib::CControlUI* row)
{
    const RECT view = list->GetList()->GetPos();
    for (int i = 0; i < 3; ++i) {
        const RECT rc = row->GetPos();
        LONG shift = 0;
        if (rc.bottom > view.bottom) shift = rc.bottom - view.bottom;
        else if (rc.top < view.top) shift = rc.top - view.top;
        else return true;
        SIZE pos = list->GetScrollPos();
        pos.cy += shift;
        list->SetScrollPos(pos);
    }
    const RECT rc = row->GetPos();
    return rc.top >= view.top && rc.bottom <= view.bottom;
}

// One batch through the page: opens the activity afresh (the store forgets the last batch
// first), drops each file on its row and presses StartUpdate; milliseconds from the press to
// the end of the upload, negative when the batch did not upload every file.
double UploadThroughPage(GetReaderFn getReader, const fs::path& store, const std::vector<fs::path>& files, int nFiles)
{
    std::error_code ignored;
    fs::remove(store / L"state.json", ignored);
    fs::remove(store / L"history.json", ignored);
    fs::remove_all(store / L"files", ignored);
    IReader* reader = getReader();
    double ms = -1;
    if (reader->ShowActivity(L"bench", 0, std::to_wstring(nFiles).c_str())) {
        HWND window = ::FindWindowW(kWindowClass, nullptr);
        DuiLib::CControlUI* start = nullptr;
        TestUtil::WaitUntil([&] {
            PumpMessages();
            start = window ? Find(window, L"StartUpdate") : nullptr;
            return start != nullptr && start->GetPos().right > 0;
        }, 5000);
        auto* list = window ? static_cast<DuiLib::CListUI*>(Find(window, L"MustUpload")) : nullptr;
        bool bDropped = start != nullptr && list != nullptr && list->GetCount() == nFiles;
        for (int i = 0; bDropped && i < nFiles; ++i) {
            DuiLib::CControlUI* row = list->GetItemAt(i);
            bDropped = BringIntoView(list, row);
            if (bDropped) DropFile(window, Centre(row), files[i].wstring());
        }
        if (bDropped) {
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
        PumpMessages();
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

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nOnly = TestUtil::ArgInt(argc, argv, L"--files", 0);
    const int nRuns = std::max(1, TestUtil::ArgInt(argc, argv, L"--runs", 7));
    BenchReport report(L"UploadBench", argc, argv);
    const std::vector<int> sizes = nOnly > 0 ? std::vector<int>{nOnly} : std::vector<int>{25, 50, 100};
    const int nLargest = *std::max_element(sizes.begin(), sizes.end());
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path root = fs::path(temp) / (L"quill-uploadbench-" + std::to_wstring(::GetCurrentProcessId()));
    const fs::path store = root / L"store";
    fs::create_directories(store / L"local");
    fs::create_directories(root / L"user");
    for (int nFiles : sizes) WriteActivity(store, nFiles);
    std::vector<fs::path> sources;
    for (int i = 0; i < nLargest; ++i) {
        sources.push_back(root / L"user" / TestUtil::Wide(FileName(i)));
        WriteFile(sources.back(), i);
    }
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    PluginBeside modules;
    if (!modules.Load(L"UploadBench")) return 2;
    const GetReaderFn getReader = modules.getReader;
    IChannelProxy* proxy = modules.proxy;

    // Warm-up: skins, fonts, libraries and the file cache, outside the figures.
    UploadThroughPage(getReader, store, sources, sizes.front());
    CopyAndFlush(sources, root / L"copies");
    std::vector<std::vector<double>> page(sizes.size()), service(sizes.size()), copy(sizes.size());
    bool bComplete = true;
    for (int i = 0; i < nRuns && bComplete && !report.Interrupted(); ++i) {
        for (size_t n = 0; n < sizes.size(); ++n) {
            const std::vector<fs::path> batch(sources.begin(), sources.begin() + sizes[n]);
            page[n].push_back(UploadThroughPage(getReader, store, sources, sizes[n]));
            service[n].push_back(UploadFilesOnly(proxy, store, batch));
            copy[n].push_back(CopyAndFlush(batch, root / L"copies"));
            bComplete = bComplete && page[n].back() >= 0 && service[n].back() >= 0 && copy[n].back() >= 0;
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    if (!bComplete || report.Interrupted())
        return report.Fail(L"a batch did not upload every file; the figures mean nothing");
    wprintf(L"UploadBench: batches of 1 MiB files, %d runs, median (fastest-slowest)\n", nRuns);
    for (size_t n = 0; n < sizes.size(); ++n) {
        const CSpread msPage = BenchReport::SpreadOf(page[n]), msService = BenchReport::SpreadOf(service[n]);
        const CSpread msCopy = BenchReport::SpreadOf(copy[n]);
        const std::wstring files = std::to_wstring(sizes[n]) + L" files";
        BenchReport::PrintSpread((L"StartUpdate, press to end of the batch, " + files).c_str(), msPage);
        BenchReport::PrintSpread((L"the service's UploadFiles alone, " + files).c_str(), msService);
        BenchReport::PrintSpread((L"CopyFileW + FlushFileBuffers, " + files).c_str(), msCopy);
        wprintf(L"  %-50ls %10.2fx\n", (L"UploadFiles alone / durable copy, " + files).c_str(),
                BenchReport::Ratio(msService.median, msCopy.median));
        report.Goal((L"batch / durable copy, " + files).c_str(), BenchReport::Ratio(msPage.median, msCopy.median), 1.15);
    }
    return report.Finish();
}
