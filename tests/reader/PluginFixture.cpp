/*
 * Shared helpers and the base fixture for tests that drive the plug-in through its exported entry.
 * Load fills the fixture's members from one folder, tests then create readers and pump messages,
 * and TearDown lets windows close before it drops the library. The window helpers look only at
 * visible top-level windows of this process.
 */
#include "PluginFixture.h"
#include "TempFolder.h"
#include "TestUtil.h"

std::wstring FixtureFolder(const wchar_t* name)
{
    return TestUtil::FolderFromEnvironment(L"QUILL_FIXTURES") + L"\\" + name;
}

// Only builds a name and creates no file. Process id and counter keep names apart between
// processes and calls: prefix "p" in process 1234 gives p-1234-1.log, then p-1234-2.log.
std::wstring TempFilePath(const wchar_t* prefix)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    static LONG s_next = 0;
    return std::wstring(folder) + prefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::InterlockedIncrement(&s_next)) + L".log";
}

std::string ReadWholeFile(const std::wstring& path)
{
    return TempFolder::ReadFile(path);
}

// Counts without overlap, since the search resumes after each match: "aa" occurs twice in "aaaa".
// The part must not be empty, or the position would never advance.
int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

void PumpMessages(DWORD ms)
{
    DWORD start = ::GetTickCount();
    // The queue is emptied at least once, even for 0 ms. The wait between rounds ends after 10 ms
    // or on new input, and the unsigned subtraction stays right when the tick count wraps.
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
}

void PluginFixture::Load(const wchar_t* fixture)
{
    m_strFolder = FixtureFolder(fixture);
    std::wstring path = m_strFolder + L"\\Quillbox.dll";
    m_plugin = PluginLibrary::FromPath(path);
    ASSERT_TRUE(m_plugin.IsLoaded()) << "cannot load " << testing::PrintToString(path) << " error " << m_plugin.GetError();
    m_getReader = m_plugin.GetReaderEntry();
    ASSERT_NE(nullptr, m_getReader);
    // Missing recording controls are no failure here, so other fixtures can load too;
    // LoadRecordingWithActivity asserts them itself.
    if (m_recording.Load(m_strFolder)) m_recording.Reset();
}

void PluginFixture::LoadRecordingWithActivity()
{
    Load(L"recording");
    ASSERT_TRUE(m_recording.Load(m_strFolder)) << "recording channel controls missing";
    CActivityInfo activity;
    activity.m_strTitle = L"关于报送财务报表的通知";
    activity.m_strStartDate = L"2020-01-01";
    activity.m_strEndDate = L"2099-12-31";
    activity.m_strContent = L"请按时报送。";
    m_recording.SetActivity(activity);
}

namespace {

BOOL CALLBACK CountVisibleWindow(HWND hwnd, LPARAM count)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    // EnumWindows reports the windows of other processes as well, hence the process check.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CollectDetailWindow(HWND hwnd, LPARAM windows)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    wchar_t caption[32] = {};
    ::GetWindowTextW(hwnd, caption, 32);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) && std::wstring(caption) == L"信息报送")
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
    return TRUE;
}

} // namespace

std::vector<HWND> VisibleDetailWindows()
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectDetailWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

int CountVisibleWindows()
{
    int count = 0;
    ::EnumWindows(CountVisibleWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

void PumpUntilWindowsGone(DWORD maxMs)
{
    DWORD start = ::GetTickCount();
    // Pumps 20 ms before the first count, so messages already queued are handled even when no
    // window is visible.
    do {
        PumpMessages(20);
    } while (CountVisibleWindows() > 0 && ::GetTickCount() - start < maxMs);
}

void PluginFixture::TearDown()
{
    // Closing windows still have messages queued into the plug-in's window procedures.
    PumpUntilWindowsGone(2000);
    m_plugin = PluginLibrary();
}
