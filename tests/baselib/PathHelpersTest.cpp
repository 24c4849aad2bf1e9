/*
 * Table-driven checks of the free path and text helpers, run against real files and loaded modules
 * where the answer depends on the system. Texts and ExeFolder turn list contents and the program's
 * folder into plain strings for comparison. The file tests work in temporary folders; one
 * GetDllPath test writes beside the test program and removes its probe afterwards.
 */
#include "BaseLib/BaseLib.h"
#include "TempFolder.h"
#include "ModulePath.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using BaseLib::CList;
using BaseLib::CTString;

namespace {

std::vector<std::wstring> Texts(const CList<CTString>& parts)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < parts.GetSize(); ++i) out.push_back(parts.GetAt(i)->GetData());
    return out;
}

// With the trailing separator, as GetDllPath answers.
std::wstring ExeFolder()
{
    return Handles::ModuleFolder(nullptr) + L"\\";
}

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    // The length test comes first, since a tail longer than the text would put the start pointer
    // before the text.
    return text.size() >= tail.size() && _wcsicmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

} // namespace

TEST(Split, KeepsEmptyPiecesAndAppendsInOrder)
{
    struct Case { const wchar_t* text; const wchar_t* separator; std::vector<std::wstring> parts; };
    // An empty text gives no piece at all, but a lone comma gives two empty ones. Matches are
    // taken from the left: in a--b---c the second separator uses two of the three dashes, leaving
    // -c.
    const Case cases[] = {
        {L"", L",", {}},
        {nullptr, L",", {}},
        {L"doc", L",", {L"doc"}},
        {L"doc,xls", L",", {L"doc", L"xls"}},
        {L" doc , XLS ", L",", {L" doc ", L" XLS "}},
        {L",doc,", L",", {L"", L"doc", L""}},
        {L"doc,,xls", L",", {L"doc", L"", L"xls"}},
        {L",", L",", {L"", L""}},
        {L"a--b---c", L"--", {L"a", L"b", L"-c"}},
        {L"doc,xls", L"", {L"doc,xls"}},
        {L"doc,xls", nullptr, {L"doc,xls"}},
        {L"报表，附件", L"，", {L"报表", L"附件"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        CList<CTString> parts;
        // An element already in the list shows that Split appends and does not clear.
        parts.Add(new CTString(L"before"));
        Split(c.text, c.separator, parts);
        std::vector<std::wstring> expected{L"before"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(Texts(parts), expected);
    }
}

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName)
{
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\f", L"form.cll", L"C:\\f\\form.cll"},
        {L"C:\\f\\", L"form.cll", L"C:\\f\\form.cll"},
        {L"C:/f/", L"form.cll", L"C:/f/form.cll"},
        {L"", L"form.cll", L""},       // never the bare name, which would be relative to anything
        {nullptr, L"form.cll", L""},
        {L"C:\\f", L"", L"C:\\f\\"},
        {L"C:\\f", nullptr, L"C:\\f\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.folder ? c.folder : L"(null)") << L" + " << (c.name ? c.name : L"(null)"));
        // The temporary returned by JoinPath lives until the comparison is done, so its GetData
        // pointer is still valid.
        EXPECT_STREQ(JoinPath(c.folder, c.name).GetData(), c.joined);
    }
}

TEST(GetFilePath, GivesTheFolderWithoutItsTrailingSeparator)
{
    struct Case { const wchar_t* path; int size; bool ok; const wchar_t* folder; };
    // The size counts characters with the NUL: C:\dir needs 7, so 6 fails and empties the buffer,
    // while size 0 leaves it untouched. A root keeps its separator, because C: alone would mean
    // the current folder of that drive.
    const Case cases[] = {
        {L"C:\\dir\\file.txt", 260, true, L"C:\\dir"},
        {L"C:/dir/file.txt", 260, true, L"C:/dir"},
        {L"C:\\dir/sub\\file", 260, true, L"C:\\dir/sub"},
        {L"C:\\dir\\\\file", 260, true, L"C:\\dir"},
        {L"C:\\dir\\", 260, true, L"C:\\dir"},
        {L"C:\\file.txt", 260, true, L"C:\\"},
        {L"\\file.txt", 260, true, L"\\"},
        {L"\\\\server\\share\\file", 260, true, L"\\\\server\\share"},
        {L"relative\\file", 260, true, L"relative"},
        {L"file.txt", 260, false, L""},
        {L"C:file.txt", 260, false, L""},
        {L"", 260, false, L""},
        {L"C:\\dir\\file.txt", 7, true, L"C:\\dir"},
        {L"C:\\dir\\file.txt", 6, false, L""},
        {L"C:\\dir\\file.txt", 0, false, L"unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path) + L" size " + std::to_wstring(c.size));
        wchar_t folder[260];
        wcscpy(folder, L"unchanged");
        EXPECT_EQ(GetFilePath(c.path, folder, c.size), c.ok);
        EXPECT_STREQ(folder, c.folder);
    }
    wchar_t folder[8];
    EXPECT_FALSE(GetFilePath(nullptr, folder, 8));
    EXPECT_FALSE(GetFilePath(L"C:\\a\\b", nullptr, 8));
}

TEST(QueryFileSize, SizesFilesAndRefusesEverythingElse)
{
    TempFolder temp;
    CreateDirectoryW((temp / L"sub").c_str(), nullptr);
    struct Case { std::wstring path; __int64 size; bool exists; };
    // A folder exists but has no file size, so it gives -1 together with true; the empty file's 0
    // keeps apart "empty" and "no size".
    const Case cases[] = {
        {temp.WriteFile(L"empty.txt", ""), 0, true},
        {temp.WriteFile(L"中文.txt", "12345"), 5, true},
        {temp / L"missing.txt", -1, false},
        {temp / L"sub", -1, true},
        {temp / L"missing\\deeper.txt", -1, false},
        {L"", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QueryFileSize(c.path.c_str()), c.size);
        EXPECT_EQ(IsPathFind(c.path.c_str()), c.exists);
    }
    EXPECT_EQ(QueryFileSize(nullptr), -1);
    EXPECT_FALSE(IsPathFind(nullptr));
}

TEST(QueryFileSize, SizesBeyondFourGigabytes)
{
    TempFolder temp;
    std::wstring path = temp / L"big.bin";
    // This is 5368709127 bytes. The low 32 bits alone would read 1073741831, so a result that
    // drops the high part is caught.
    const __int64 size = 5LL * 1024 * 1024 * 1024 + 7;
    {
        Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD ignored = 0;
        // A sparse file takes no real 5 GB on disk. The result is ignored because a file system
        // without sparse files still gives the right size.
        DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = size;
        // SetEndOfFile cuts or extends the file at the current pointer, so the pointer has to be
        // moved first.
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
    EXPECT_EQ(QueryFileSize(path.c_str()), size);
}

TEST(GetDllPath, GivesTheModulesFolderWithTrailingBackslash)
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    struct Case { const wchar_t* module; std::wstring folder; };
    // A null, empty or unknown module name falls back to the program's folder, which is also where
    // BaseLib.dll is expected.
    const Case cases[] = {
        {L"BaseLib.dll", ExeFolder()},
        {L"kernel32.dll", std::wstring(system) + L"\\"},
        {nullptr, ExeFolder()},
        {L"", ExeFolder()},
        {L"NoSuchModule.dll", ExeFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module ? c.module : L"(null)");
        CTString folder = GetDllPath(c.module);
        EXPECT_EQ(_wcsicmp(folder, c.folder.c_str()), 0) << folder.GetData();
    }
}

TEST(GetDllPath, RelativeSkinNamesFollowItDirectly)
{
    CTString folder = GetDllPath(L"BaseLib.dll");
    // Stops here on an empty answer, since the next line indexes the last character.
    ASSERT_FALSE(folder.IsEmpty());
    ASSERT_EQ(folder.GetAt(folder.GetLength() - 1), L'\\');
    // Appends to a copy, so folder stays usable for the probes below.
    EXPECT_TRUE(IsPathFind(CTString(folder) += L"BaseLib.dll"));

    CTString probeFolder(folder);
    probeFolder += L"skin-probe";
    // A probe folder left by an interrupted run is accepted.
    ASSERT_TRUE(CreateDirectoryW(probeFolder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    CTString probe(folder);
    probe += L"skin-probe/x";
    {
        Handles::unique_file file(CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
    }
    EXPECT_TRUE(IsPathFind(probe));
    CTString slashed(folder);
    // The folder already ends in a backslash, so the path holds \/ in the middle and must still be
    // found.
    slashed += L"/skin-probe/x";
    EXPECT_TRUE(IsPathFind(slashed));
    // The file goes first, because RemoveDirectoryW removes only empty folders.
    DeleteFileW(probe);
    RemoveDirectoryW(probeFolder);
}

TEST(GetDllPath, HandlesModulesBeyondMaxPath)
{
    TempFolder temp;
    std::wstring deep = L"\\\\?\\" + temp.Path();
    while (deep.size() < 400) {
        // CreateDirectoryW makes one level at a time; each adds 61 characters until the path has
        // at least 400.
        deep += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    // A name of its own keeps the look-up by module name from finding the BaseLib.dll already
    // loaded.
    std::wstring copy = deep + L"\\BaseLibDeep.dll";
    ASSERT_TRUE(CopyFileW((ExeFolder() + L"BaseLib.dll").c_str(), copy.c_str(), FALSE));
    {
        // The block unloads the copy before DeleteFileW, which would fail on a loaded library.
        Handles::unique_hmodule module(LoadLibraryW(copy.c_str()));
        if (!module) GTEST_SKIP() << "this system loads no library from a path beyond MAX_PATH";
        CTString folder = GetDllPath(L"BaseLibDeep.dll");
        EXPECT_GT(folder.GetLength(), MAX_PATH);
        EXPECT_TRUE(EndsWith(folder.GetData(), std::wstring(60, L'd') + L"\\")) << folder.GetData();
    }
    DeleteFileW(copy.c_str());
}
