// Starts a program on a desktop of its own, waits for it and answers its exit code. The
// program's children (a host, the shell's recorder) start on the same desktop, and a job
// ends them all if ctest ends this process at its timeout.
#include "UniqueHandle.h"
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

int Fail(const char* what)
{
    std::fprintf(stderr, "OwnDesktop: %s (error %lu)\n", what, ::GetLastError());
    return 125;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: OwnDesktop <desktop> <program> [arguments]\n");
        return 125;
    }
    // Windows starts every thread of the program on the desktop the startup information
    // names; Wine does so for the first thread only and starts the others on the desktop of
    // the thread that created the process, or on a desktop handle the process inherited. So
    // the desktop is also inherited and this thread moves to it before it starts the program.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    Handles::unique_hdesk desktop(::CreateDesktopW(argv[1], nullptr, nullptr, 0, GENERIC_ALL, &inherit));
    if (!desktop) return Fail("cannot create the desktop");
    if (!::SetThreadDesktop(desktop.Get())) return Fail("cannot move to the desktop");
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);

    Handles::unique_handle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return Fail("cannot create the job");

    std::wstring desktopName = argv[1];
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.lpDesktop = &desktopName[0];
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return Fail("cannot start the program");
    Handles::unique_handle process(pi.hProcess), thread(pi.hThread);
    if (!::AssignProcessToJobObject(job.Get(), process.Get())) {
        ::TerminateProcess(process.Get(), 125);
        return Fail("cannot put the program into the job");
    }
    ::ResumeThread(thread.Get());
    ::WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 125;
    if (!::GetExitCodeProcess(process.Get(), &code)) return Fail("cannot read the exit code");
    return static_cast<int>(code);
}
