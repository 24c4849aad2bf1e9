#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

std::wstring HostPath()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\')) + L"\\QuillboxHost.exe";
}

// The host's exit code, or -1 when it did not end in time (it is then ended).
int RunHost(const std::wstring& arguments)
{
    std::wstring command = L"\"" + HostPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -2;
    Handles::unique_handle process(info.hProcess), thread(info.hThread);
    if (::WaitForSingleObject(process.Get(), 30000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 99);
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return static_cast<int>(code);
}

// Runs beside the reference channel of bin/ and its sample store, as the demo does.
TEST(HostTest, ExitCodesTellWhatHappened)
{
    struct Case {
        const wchar_t* pszArguments;
        int nExpected;
    } cases[] = {
        {L"--bogus --no-dialogs", 2},
        {L"1001 2002 --no-dialogs", 2},
        {L"--no-dialogs --close-after", 2},
        {L"--close-after soon --no-dialogs", 2},
        {L"999999 --no-dialogs", 6},
        {L"1001 --close-after 300 --no-dialogs", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.nExpected, RunHost(c.pszArguments)) << testing::PrintToString(std::wstring(c.pszArguments));
}

} // namespace
