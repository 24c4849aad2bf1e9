#include "TestUtil.h"
#include "TempFolder.h"
#include "PluginFixture.h"
#include "reader/DLL.h"
#include "reader/DllModule.h"
#include "reader/ChannelRef.h"
#include "reader/ModuleFolder.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using TestUtil::ExeFolder;

std::wstring CurrentDirectory()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

TEST(DLLTest, FailedLoadsKeepTheErrorAndTheCurrentDirectory)
{
    struct Case {
        const wchar_t* pszPath;
        DWORD dwError; // 0: any error
    } cases[] = {
        {L"C:\\no\\such\\folder\\LinkAgent.dll", 0},
        {L"C:\\windows\\missing-library-h2.dll", 0},
        {L"", ERROR_INVALID_PARAMETER},
        {nullptr, ERROR_INVALID_PARAMETER},
    };
    std::wstring before = CurrentDirectory();
    for (const Case& c : cases) {
        DLL library(c.pszPath);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(nullptr, library.GetHandle());
        if (c.dwError)
            EXPECT_EQ(c.dwError, library.GetError());
        else
            EXPECT_NE(0u, library.GetError());
        EXPECT_EQ(nullptr, library.GetExport("GetChannelProxy"));
        EXPECT_EQ(before, CurrentDirectory());
    }
}

TEST(DLLTest, LoadsByFullPathAndUnloadsWhenDestroyed)
{
    std::wstring path = FixtureFolder(L"noexport") + L"\\LinkAgent.dll";
    std::wstring before = CurrentDirectory();
    {
        DLL library(path.c_str());
        ASSERT_TRUE(library.IsLoaded()) << library.GetError();
        EXPECT_EQ(0u, library.GetError());
        EXPECT_EQ(before, CurrentDirectory());
        EXPECT_NE(nullptr, library.GetExport("NotTheChannel"));
        EXPECT_EQ(0u, library.GetError());
        const ChannelRef channel = ChannelRef::Load(path.c_str());
        EXPECT_EQ(nullptr, channel.GetProxy());
        EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), channel.GetError());
        EXPECT_EQ(library.GetHandle(), ::GetModuleHandleW(path.c_str()));
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(path.c_str()));
}

// Creates folders of 60-character names below base until the path is at least length
// characters long (beyond MAX_PATH, say); empty when one cannot be made.
std::wstring CreateDeepFolder(const std::wstring& base, size_t length)
{
    std::wstring folder = base;
    while (folder.size() < length) {
        folder += L"\\" + std::wstring(60, L'd');
        if (!::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) return std::wstring();
    }
    return folder;
}

// A small library to plant: the noexport fixture's, which needs nothing of ours.
std::wstring PlantableLibrary()
{
    return FixtureFolder(L"noexport") + L"\\LinkAgent.dll";
}

// A copy of the plantable library at path, deleted again at the end of the scope.
class PlantedLibrary {
public:
    explicit PlantedLibrary(std::wstring path) : m_strPath(std::move(path))
    {
        m_bCopied = ::CopyFileW(PlantableLibrary().c_str(), m_strPath.c_str(), FALSE) != FALSE;
    }
    ~PlantedLibrary() { ::DeleteFileW(m_strPath.c_str()); }
    PlantedLibrary(const PlantedLibrary&) = delete;
    PlantedLibrary& operator=(const PlantedLibrary&) = delete;
    bool IsCopied() const { return m_bCopied; }
    bool IsLoaded() const { return ::GetModuleHandleW(m_strPath.c_str()) != nullptr; }
    const std::wstring& Path() const { return m_strPath; }

private:
    std::wstring m_strPath;
    bool m_bCopied;
};

// Another current directory for one scope.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::wstring& folder) : m_strBefore(CurrentDirectory())
    {
        ::SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentDirectoryScope() { ::SetCurrentDirectoryW(m_strBefore.c_str()); }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

private:
    std::wstring m_strBefore;
};

// The plug-in's module as the loader would have handed it over, for one scope.
class ModuleScope {
public:
    explicit ModuleScope(HMODULE module) { DllModule::Instance().SetModule(module); }
    ~ModuleScope() { DllModule::Instance().SetModule(nullptr); }
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;
};

std::wstring DriveRoot(const std::wstring& path)
{
    return path.substr(0, 3);
}

// "\x.dll" used to be rejected by the search flags with ERROR_INVALID_PARAMETER, which the
// loader read as "flags unsupported" and then loaded x.dll from the current drive's root.
TEST(DLLTest, PathsThatAreNotFullyQualifiedAreRefusedEvenWhenAFileIsThere)
{
    TempFolder folder(L"quill-dll");
    const std::wstring name = L"quill-planted-" + std::to_wstring(::GetCurrentProcessId()) + L".dll";
    PlantedLibrary atRoot(DriveRoot(folder.Path()) + name), inCurrent(folder / name);
    ASSERT_TRUE(atRoot.IsCopied() && inCurrent.IsCopied());
    CurrentDirectoryScope current(folder.Path());
    const std::wstring cases[] = {
        L"\\" + name,                              // the current drive's root
        name,                                       // the search path, current directory included
        L".\\" + name,                             // relative to the current directory
        folder.Path().substr(0, 2) + name,          // "C:x.dll": the drive's current directory
    };
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(testing::PrintToString(path));
        DLL library(path.c_str());
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), library.GetError());
        EXPECT_FALSE(atRoot.IsLoaded());
        EXPECT_FALSE(inCurrent.IsLoaded());
    }
}

// With the plug-in's path unknown (GetModuleFileNameW failed, or the path did not fit a
// MAX_PATH buffer) the channel path used to be "\LinkAgent.dll" and was loaded from the
// root of the current drive.
TEST(ModuleFolderTest, UnknownModuleFolderLoadsNoChannel)
{
    TempFolder folder(L"quill-dll");
    PlantedLibrary atRoot(DriveRoot(folder.Path()) + L"LinkAgent.dll");
    ASSERT_TRUE(atRoot.IsCopied());
    CurrentDirectoryScope current(folder.Path());
    // Not a module: GetModuleFileNameW fails for it.
    ModuleScope module(reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10)));
    EXPECT_EQ(L"", std::wstring(GetModuleFolder().GetData()));
    EXPECT_EQ(L"", std::wstring(GetChannelLibraryPath().GetData()));
    const ChannelRef channel = ChannelRef::Load();
    EXPECT_FALSE(channel.IsLoaded());
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), channel.GetError());
    EXPECT_FALSE(atRoot.IsLoaded());
}

TEST(ModuleFolderTest, ModuleBeyondMaxPathFindsTheChannelBesideIt)
{
    TempFolder root(L"quill-dll");
    const std::wstring folder = CreateDeepFolder(root.Path(), 2 * MAX_PATH);
    ASSERT_NE(L"", folder) << ::GetLastError();
    PlantedLibrary plugin(folder + L"\\Plugin.dll"), channel(folder + L"\\LinkAgent.dll");
    ASSERT_TRUE(plugin.IsCopied() && channel.IsCopied());
    Handles::unique_hmodule module = Handles::LoadLibraryBeside(plugin.Path().c_str());
    ASSERT_TRUE(module) << ::GetLastError();
    ModuleScope scope(module.Get());
    EXPECT_EQ(folder, std::wstring(GetModuleFolder().GetData()));
    EXPECT_EQ(channel.Path(), std::wstring(GetChannelLibraryPath().GetData()));
    const ChannelRef library = ChannelRef::Load();
    ASSERT_TRUE(library.IsLoaded()) << library.GetError();
    EXPECT_EQ(channel.Path(), Handles::ModuleFileName(library.GetModule()));
}

TEST(ModuleFolderTest, ChannelLibraryLivesBesideTheModule)
{
    // Compiled into this executable, the module is the executable itself.
    EXPECT_EQ(ExeFolder(), std::wstring(GetModuleFolder().GetData()));
    EXPECT_EQ(ExeFolder() + L"\\LinkAgent.dll", std::wstring(GetChannelLibraryPath().GetData()));
}

} // namespace
