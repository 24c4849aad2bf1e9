#include "PluginFixture.h"
#include <cstdlib>

std::wstring FixtureFolder(const wchar_t* name)
{
    const wchar_t* root = _wgetenv(L"QUILL_FIXTURES");
    std::wstring folder = root ? root : L"";
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    // A Unix path from ctest: Wine maps the root to drive Z.
    if (!folder.empty() && folder[0] == L'\\') folder = L"Z:" + folder;
    return folder + L"\\" + name;
}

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
    Handles::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

void PumpMessages(DWORD ms)
{
    DWORD start = ::GetTickCount();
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
    m_plugin.Reset(::LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    ASSERT_TRUE(m_plugin) << "cannot load " << testing::PrintToString(path) << " error " << ::GetLastError();
    m_getReader = reinterpret_cast<GetReaderFn>(reinterpret_cast<void*>(::GetProcAddress(m_plugin.Get(), "GetReader")));
    ASSERT_NE(nullptr, m_getReader);
    if (m_recording.Load(m_strFolder)) m_recording.Reset();
}

namespace {

BOOL CALLBACK CountVisibleWindow(HWND hwnd, LPARAM count)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

} // namespace

int CountVisibleWindows()
{
    int count = 0;
    ::EnumWindows(CountVisibleWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

void PumpUntilWindowsGone(DWORD maxMs)
{
    DWORD start = ::GetTickCount();
    do {
        PumpMessages(20);
    } while (CountVisibleWindows() > 0 && ::GetTickCount() - start < maxMs);
}

void PluginFixture::TearDown()
{
    // Closing windows still have messages queued into the plug-in's window procedures.
    PumpUntilWindowsGone(2000);
    m_plugin.Reset();
}
