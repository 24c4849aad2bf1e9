/*
 * Gives each test its own store on disk and a freshly loaded LinkAgent.dll that works on it. SetUp
 * creates the folders, redirects the log and sets LINKAGENT_STORE before ReloadChannel loads the
 * library and fetches its proxy. TearDown goes the other way and unloads the library before
 * deleting the tree. The free functions are the file helpers that the fixture builds on and tests
 * can call directly.
 */
#include "StoreFixture.h"
#include "BaseLib/CLog.h"
#include <algorithm>

namespace StoreTest {

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + name;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    // A failed ASSERT returns from this function only; the caller runs on with the test marked as
    // failed.
    ASSERT_TRUE(file) << Utf8(path.c_str());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr));
}

bool ReadBytes(const std::wstring& path, std::string& bytes)
{
    // Sharing delete as the store's own readers do: a writer may replace the file meanwhile.
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.Get(), &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file is a success without a read. A read that yields fewer bytes than the size
    // queried above is a failure, as when the file shrinks in between.
    return bytes.empty() ||
           (ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
            got == bytes.size());
}

std::string ReadOrEmpty(const std::wstring& path)
{
    std::string bytes;
    // A missing file and an empty one look the same here; use ReadBytes or Exists to tell them
    // apart.
    return ReadBytes(path, bytes) ? bytes : std::string();
}

bool Exists(const std::wstring& path)
{
    // True for folders as well as files.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolder(const std::wstring& path)
{
    // Creates the last path component only, so parents must come first; a folder that already
    // exists is left as it is.
    CreateDirectoryW(path.c_str(), nullptr);
}

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    Handles::unique_find find(FindFirstFileW(Join(path, L"*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring child = Join(path, name);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileW refuses read-only files, so the attributes are reset first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find.Get(), &data));
    }
    // The open search handle would keep the folder from being removed, so it is closed first. For
    // a path that doesn't exist both steps do nothing.
    find.Reset();
    RemoveDirectoryW(path.c_str());
}

std::vector<std::wstring> FileNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    Handles::unique_find find(FindFirstFileW(Join(folder, L"*").c_str(), &data));
    if (!find) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find.Get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

std::string Utf8(const wchar_t* text)
{
    // The length -1 makes the count include the terminator: "ab" gives 3, so the string gets 2
    // characters and the second call writes the third byte over the string's own terminator.
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(count > 0 ? count - 1 : 0, '\0');
    if (count > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], count, nullptr, nullptr);
    return bytes;
}

int CountLines(const std::string& text)
{
    // Counts line ends, so a last line without one is left out: "a\nb" gives 1.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void StoreFixture::SetUp()
{
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    static int s_serial = 0;
    // The process id separates suites running at once and the serial separates tests of one run.
    // The folder is still cleared below, because process ids are reused.
    m_strRoot = std::wstring(temp) + L"linkagent-test-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(++s_serial);
    RemoveTree(m_strRoot);
    MakeFolder(m_strRoot);
    m_strStore = Join(m_strRoot, L"store");
    m_strLocal = Join(m_strRoot, L"用户文件");
    m_strLog = Join(m_strRoot, L"test.log");
    // The empty entry creates the store folder itself and has to come first, before its
    // subfolders.
    for (const wchar_t* folder : {L"", L"\\activities", L"\\files"}) MakeFolder(m_strStore + folder);
    MakeFolder(m_strLocal);
    CLog::Instance()->SetFilePath(m_strLog.c_str());
    SetEnvironmentVariableW(L"LINKAGENT_STORE", m_strStore.c_str());
    ReloadChannel();
}

void StoreFixture::TearDown()
{
    // The proxy comes from the library, so the pointer is dropped before the code behind it is
    // unloaded.
    m_pProxy = nullptr;
    m_channel.Reset();
    SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
    RemoveTree(m_strRoot);
}

void StoreFixture::ReloadChannel()
{
    m_pProxy = nullptr;
    m_channel.Reset();
    // If something else still held the module, loading it again would only add a reference and its
    // state would carry over.
    ASSERT_EQ(GetModuleHandleW(L"LinkAgent.dll"), nullptr) << "the library must really unload";
    const std::wstring path = Join(ExeFolder(), L"LinkAgent.dll");
    m_channel = Handles::LoadLibraryBeside(path.c_str());
    ASSERT_TRUE(m_channel);
    auto get = reinterpret_cast<GetChannelProxyFn>(
        reinterpret_cast<void*>(GetProcAddress(m_channel.Get(), "GetChannelProxy")));
    ASSERT_NE(get, nullptr);
    m_pProxy = get();
    ASSERT_NE(m_pProxy, nullptr);
}

void StoreFixture::WriteStore(const std::wstring& relative, const std::string& bytes)
{
    // The subfolder must exist already; SetUp makes only "activities" and "files".
    WriteBytes(StorePath(relative), bytes);
}

} // namespace StoreTest
