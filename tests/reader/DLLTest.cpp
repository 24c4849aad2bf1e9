#include "TestUtil.h"
#include "PluginFixture.h"
#include "reader/DLL.h"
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
        EXPECT_EQ(nullptr, GetChannelProxy(library));
        EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), library.GetError());
        EXPECT_EQ(library.GetHandle(), ::GetModuleHandleW(path.c_str()));
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(path.c_str()));
}

TEST(ModuleFolderTest, ChannelLibraryLivesBesideTheModule)
{
    // Compiled into this executable, the module is the executable itself.
    EXPECT_EQ(ExeFolder(), std::wstring(GetModuleFolder().GetData()));
    EXPECT_EQ(ExeFolder() + L"\\LinkAgent.dll", std::wstring(GetChannelLibraryPath().GetData()));
}

} // namespace
