#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using TestUtil::ExeFolder;

enum HostExit : int { kOk = 0, kBadArguments = 2, kNotShown = 6 };

// The host's exit code, or -1 when it did not end in time (it is then ended).
int RunHost(const std::wstring& host, const std::wstring& arguments)
{
    std::wstring command = L"\"" + host + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(host.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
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

std::string ReadOrEmpty(const fs::path& path)
{
    return TempFolder::ReadFile(path.wstring());
}

// The host beside the reference channel of bin/, over a copy of the sample store of its own:
// the demo's store in bin/ is never written by a test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::error_code error = TestUtil::CopySampleStore(Store());
        ASSERT_FALSE(error) << error.message();
        // The child inherits it; LinkAgent.dll reads it before any other setting.
        ASSERT_TRUE(::SetEnvironmentVariableW(L"LINKAGENT_STORE", Store().c_str()));
        m_demoStateBefore = ReadOrEmpty(DemoStore() / L"state.json");
        m_demoEventsBefore = ReadOrEmpty(DemoStore() / L"events.log");
    }
    void TearDown() override
    {
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
        EXPECT_EQ(m_demoStateBefore, ReadOrEmpty(DemoStore() / L"state.json")) << "the demo store was written";
        EXPECT_EQ(m_demoEventsBefore, ReadOrEmpty(DemoStore() / L"events.log")) << "the demo store was written";
    }

    static fs::path DemoStore() { return fs::path(ExeFolder()) / L"LinkAgentStore"; }
    static std::wstring Host() { return ExeFolder() + L"\\QuillboxHost.exe"; }
    fs::path Store() const { return fs::path(m_folder.Path()) / L"store"; }

    TempFolder m_folder{L"quill-host"};
    std::string m_demoStateBefore;
    std::string m_demoEventsBefore;
};

TEST_F(HostTest, ExitCodesTellWhatHappened)
{
    struct Case {
        const wchar_t* pszArguments;
        int nExpected;
    } cases[] = {
        {L"--bogus --no-dialogs", kBadArguments},
        {L"1001 2002 --no-dialogs", kBadArguments},
        {L"--no-dialogs --close-after", kBadArguments},
        {L"--close-after soon --no-dialogs", kBadArguments},
        {L"999999 --no-dialogs", kNotShown},
        {L"1001 --close-after 300 --no-dialogs", kOk},
        {L"1001 --no-dialogs --click", kBadArguments},
        {L"1001 --click feedback_f --close-after 300 --no-dialogs", kOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, RunHost(Host(), c.pszArguments)) << testing::PrintToString(std::wstring(c.pszArguments));
    // Showing 1001 marks it read: in the test's own store.
    EXPECT_NE(std::string::npos, ReadOrEmpty(Store() / L"state.json").find("1001"));
}

} // namespace
