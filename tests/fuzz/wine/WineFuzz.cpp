// WineFuzz.exe <target> [--inputs N] [--seconds S] [--seed X] [--limit-ms L] [--replay file]
// Feeds one Win32-bound parser generated inputs in one process: first every seed as it is,
// then mutations of them, until N inputs or S seconds. An input that crashes or runs longer
// than L ms (1000) ends the run with a failure, and is saved beside the binaries as
// fuzz-<target>-<crash|hang>-<number>.bin to become a regression input.
#include "CMutator.h"
#include "IFuzzTarget.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <windows.h>

namespace {

std::wstring g_strTarget;
std::wstring g_strFolder;
// Borrowed from the loop in wmain, which owns the string for one turn. It is stored before
// g_nStarted, so a nonzero start time means the input to save is already in place.
std::atomic<const std::string*> g_pCurrent{nullptr};
// Tick count at which the running input began, or 0 between inputs. The watchdog skips 0, so time
// spent making the next mutation or printing progress does not count as a hang.
std::atomic<ULONGLONG> g_nStarted{0};
std::atomic<unsigned> g_nIndex{0};
DWORD g_nLimitMs = 1000;

// Runs on whichever thread noticed the failure: the faulting one, the watchdog or the main one. It
// therefore takes its data from the globals; target "xml" with "hang" on input 12 gives
// fuzz-xml-hang-12.bin.
void SaveCurrent(const char* what)
{
    const std::string* input = g_pCurrent.load();
    const std::wstring path = TestUtil::ExeFolder() + L"\\fuzz-" + g_strTarget + L"-" + std::wstring(what, what + strlen(what)) +
                              L"-" + std::to_wstring(g_nIndex.load()) + L".bin";
    if (input) WriteFuzzFile(path, *input);
    std::fprintf(stderr, "WineFuzz %ls: input %u %s; saved as %ls\n", g_strTarget.c_str(), g_nIndex.load(), what, path.c_str());
    std::fflush(stderr);
}

// Prints the code and address before saving, because WriteFuzzFile ends the process with 125 when
// it cannot write. Otherwise the run ends with 2, and no destructors run.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "WineFuzz: exception 0x%08lx at %p\n", info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    SaveCurrent("crash");
    ::TerminateProcess(::GetCurrentProcess(), 2);
    return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI Watchdog(LPVOID)
{
    for (;;) {
        ::Sleep(20);
        // The start is read before the clock, so the unsigned difference cannot wrap. With a limit
        // of 1000 and a start at 5000, tick 6000 still passes and 6001 is a hang.
        const ULONGLONG started = g_nStarted.load();
        if (started != 0 && ::GetTickCount64() - started > g_nLimitMs) {
            SaveCurrent("hang");
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
    }
}

std::vector<std::string> ReadSeeds(const std::vector<std::wstring>& folders)
{
    std::vector<std::string> seeds;
    const std::wstring source = TestUtil::FolderFromEnvironment(L"QUILL_SOURCE_DIR");
    for (std::wstring folder : folders) {
        // "folder\\*.xml" takes only the files of that extension.
        std::wstring extension;
        const size_t star = folder.find(L"\\*.");
        if (star != std::wstring::npos) {
            // Keeps the dot, as path::extension() returns it: in "data\*.xml" star is 4, so the
            // extension is ".xml" and the folder becomes "data".
            extension = folder.substr(star + 2);
            folder.resize(star);
        }
        // With the error_code overload, a folder that cannot be opened yields no entries instead
        // of throwing.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(source + L"\\" + folder, error)) {
            if (!entry.is_regular_file() || (!extension.empty() && entry.path().extension() != extension)) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return seeds;
}

int Usage()
{
    std::fprintf(stderr, "usage: WineFuzz <%ls> [--inputs N] [--seconds S] [--seed X] [--limit-ms L] [--replay file]\n", FuzzTargetNames().c_str());
    return 125;
}

} // namespace

const std::wstring& FuzzFolder() { return g_strFolder; }

void WriteFuzzFile(const std::wstring& path, const std::string& bytes)
{
    Handles::unique_file file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // An empty input needs no write, since CREATE_ALWAYS has already made the empty file.
    if (!file || (!bytes.empty() && !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))) {
        std::fprintf(stderr, "WineFuzz: cannot write %ls\n", path.c_str());
        ::ExitProcess(125);
    }
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return Usage();
    g_strTarget = argv[1];
    unsigned inputs = static_cast<unsigned>(TestUtil::ArgInt(argc, argv, L"--inputs", 100000));
    const int seconds = TestUtil::ArgInt(argc, argv, L"--seconds", 0);
    const unsigned seed = static_cast<unsigned>(TestUtil::ArgInt(argc, argv, L"--seed", 20261225));
    g_nLimitMs = static_cast<DWORD>(TestUtil::ArgInt(argc, argv, L"--limit-ms", 1000));

    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    g_strFolder = std::wstring(temp) + L"quill-winefuzz-" + g_strTarget + L"-" + std::to_wstring(::GetCurrentProcessId());
    std::filesystem::create_directories(g_strFolder);
    // Targets set up their files in the folder of the run, so it exists first.
    std::unique_ptr<IFuzzTarget> target = MakeFuzzTarget(g_strTarget);
    std::error_code ignored;
    // The folder was made before the name could be checked, so an unknown target has to remove it
    // again.
    if (!target) {
        std::filesystem::remove_all(g_strFolder, ignored);
        return Usage();
    }

    // Keeps 64 KB of stack usable after a stack overflow, so that OnCrash can still run and save
    // the input. It applies to the calling thread, which is the one that runs the inputs.
    ULONG guarantee = 64 << 10;
    ::SetThreadStackGuarantee(&guarantee);
    ::SetUnhandledExceptionFilter(OnCrash);
    Handles::unique_handle watchdog(::CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

    std::vector<std::string> seeds = ReadSeeds(target->SeedFolders());
    // --replay <file>: that input only, to look at a failure again.
    for (int i = 2; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--replay") == 0) {
            std::ifstream in(std::filesystem::path(argv[i + 1]), std::ios::binary);
            // Replaces all seeds by the one file; with inputs at 1 the loop takes seeds[0] and
            // never asks the mutator.
            seeds.assign(1, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            inputs = 1;
        }
    CMutator mutator(seed, seeds, target->Tokens(), 64 << 10);
    const ULONGLONG begin = ::GetTickCount64();
    ULONGLONG slowest = 0;
    unsigned done = 0;
    for (; done < inputs; ++done) {
        if (seconds > 0 && ::GetTickCount64() - begin > static_cast<ULONGLONG>(seconds) * 1000) break;
        const std::string input = done < seeds.size() ? seeds[done] : mutator.Next();
        g_nIndex = done;
        g_pCurrent = &input;
        const ULONGLONG started = ::GetTickCount64();
        g_nStarted = started;
        try {
            target->Run(input);
        } catch (...) {
            SaveCurrent("exception");
            return 2;
        }
        g_nStarted = 0;
        slowest = std::max(slowest, ::GetTickCount64() - started);
        if ((done + 1) % 10000 == 0) {
            std::fprintf(stderr, "WineFuzz %ls: %u inputs, slowest %llu ms\n", g_strTarget.c_str(), done + 1, slowest);
            std::fflush(stderr);
        }
    }
    const double elapsed = static_cast<double>(::GetTickCount64() - begin) / 1000.0;
    // The target goes first, since files it still held open in the folder would block the removal
    // on Windows.
    target.reset();
    std::filesystem::remove_all(g_strFolder, ignored);
    // The zeros are fixed text: a crash, an exception or a hang ends the run before this line.
    std::printf("WineFuzz %ls: %u inputs (%zu seeds) in %.1f s, %.0f per second, slowest %llu ms, 0 crashes, 0 hangs\n",
                g_strTarget.c_str(), done, seeds.size(), elapsed, elapsed > 0 ? done / elapsed : 0.0, slowest);
    return 0;
}
