/*
 * Tests the process-wide log through the files it writes, and the helper that starts threads. Each
 * fixture test points the single log object at a file in its own temporary folder, writes through
 * LogEx and reads the file back as lines. Because the object is shared, the default path has to be
 * restored after each test. The thread helper is checked on its own and then used to make several
 * writers compete for one file.
 */
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using BaseLib::CTString;

namespace {

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The first ToUtf8 call, without a buffer, returns the size needed including the terminator; the
// second fills the buffer, and pop_back drops the terminator.
std::string Utf8(const wchar_t* text)
{
    CTString s(text);
    std::string bytes(static_cast<size_t>(s.ToUtf8(nullptr, 0)), '\0');
    s.ToUtf8(&bytes[0], static_cast<int>(bytes.size()));
    bytes.pop_back();
    return bytes;
}

// Points the log at a file of the test and back at its default afterwards.
class CLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Neither folder exists yet, so the first line written has to create both.
        m_strLog = m_temp / L"logs\\nested\\Quillbox.log";
        CLog::Instance()->SetFilePath(m_strLog.c_str());
    }
    // Null selects the default path again, which the CLogInstance test relies on.
    void TearDown() override { CLog::Instance()->SetFilePath(nullptr); }

    std::vector<std::string> ReadLines() const { return Lines(TempFolder::ReadFile(m_strLog)); }

    TempFolder m_temp;
    std::wstring m_strLog;
};

// Thread indexes must stay single digits, because the pattern that checks the lines matches them
// with one \d.
constexpr int kThreads = 8;
constexpr int kLinesPerThread = 250;

struct Writer {
    int m_nIndex;
    HANDLE m_hStart;
};

// Waits for the common start signal so the writers overlap. Each thread has its own padding
// character and length, from 100 characters for index 0 to 380 for index 7, so a line mixed from
// two threads would not match.
DWORD WINAPI WriteLines(LPVOID parameter)
{
    auto* writer = static_cast<Writer*>(parameter);
    WaitForSingleObject(writer->m_hStart, INFINITE);
    std::wstring padding(100 + writer->m_nIndex * 40, static_cast<wchar_t>(L'甲' + writer->m_nIndex));
    for (int i = 0; i < kLinesPerThread; ++i) {
        CLog::Instance()->LogEx(1, L"Writer::Run", writer->m_nIndex, L"thread=%d seq=%d %s", writer->m_nIndex, i,
                                padding.c_str());
    }
    return 0;
}

} // namespace

namespace {

// Leaves two traces, the value written through the parameter and the exit code 42, so the caller
// can check both.
DWORD WINAPI StoreParameter(LPVOID parameter)
{
    *static_cast<LONG*>(parameter) = 1;
    return 42;
}

} // namespace

TEST(ST_CreateThread, RunsTheEntryWithItsParameterAndFlags)
{
    LONG ran = 0;
    DWORD id = 0;
    Handles::unique_handle thread(ST_CreateThread(nullptr, 0, StoreParameter, &ran, CREATE_SUSPENDED, &id));
    ASSERT_TRUE(thread);
    EXPECT_NE(id, 0u);
    // The thread was created suspended, so the wait must time out and the variable must still be
    // zero; it runs only after ResumeThread.
    EXPECT_EQ(WaitForSingleObject(thread.Get(), 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ran, 0);
    ResumeThread(thread.Get());
    ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread.Get(), &code);
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ST_CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(CLogInstance, IsOneObjectWithDefaultFileUnderLocalAppData)
{
    EXPECT_EQ(CLog::Instance(), CLog::Instance());
    PWSTR local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    std::wstring expected = std::wstring(local) + L"\\Quillbox\\Logs\\Quillbox.log";
    CoTaskMemFree(local);
    // Windows paths ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(CLog::Instance()->GetFilePath(), expected.c_str()), 0);
}

TEST_F(CLogTest, WritesOneUtf8LinePerCallCreatingFolders)
{
    EXPECT_EQ(_wcsicmp(CLog::Instance()->GetFilePath(), m_strLog.c_str()), 0);
    CLog::Instance()->LogEx(1, L"CQuillbox::CQuillbox", 18, L"%s", L"未获取到渠道客户端接口");
    CLog::Instance()->LogEx(1, L"FormDetail::UpdateFile", 612, L"id=%d,state=%d", 7, 2);
    // A null function name and a null format still produce a line, which ends in ":0 " with
    // nothing after it.
    CLog::Instance()->LogEx(1, nullptr, 0, nullptr);
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 3u);

    // Matches only the time, thread id and level, which vary or repeat; the suffix left over is
    // the function, line number and message, compared exactly.
    const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[(\d+)\] L1 )");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, prefix)) << lines[0];
    EXPECT_EQ(std::stoul(match[1]), GetCurrentThreadId());
    EXPECT_EQ(match.suffix().str(), Utf8(L"CQuillbox::CQuillbox:18 未获取到渠道客户端接口"));
    ASSERT_TRUE(std::regex_search(lines[1], match, prefix)) << lines[1];
    EXPECT_EQ(match.suffix().str(), "FormDetail::UpdateFile:612 id=7,state=2");
    ASSERT_TRUE(std::regex_search(lines[2], match, prefix)) << lines[2];
    EXPECT_EQ(match.suffix().str(), ":0 ");
}

TEST_F(CLogTest, KeepsMessagesOfAnyLength)
{
    // Each of these characters takes three bytes in UTF-8, so the message is about 450,000 bytes;
    // the "|end" mark shows that the tail was not cut off.
    std::wstring longText(150000, L'长');
    CLog::Instance()->LogEx(1, L"Big", 1, L"%s|end", longText.c_str());
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Utf8((longText + L"|end").c_str())), std::string::npos);
}

TEST_F(CLogTest, LinesFromManyThreadsStayWhole)
{
    // A manual-reset event stays signalled, so one SetEvent releases all the waiting threads.
    Handles::unique_handle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Writer writers[kThreads];
    std::vector<Handles::unique_handle> threads;
    DWORD ids[kThreads] = {};
    HANDLE raw[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        // The threads keep pointers into this array, so it must not move or go away while they
        // run.
        writers[i] = Writer{i, start.Get()};
        threads.emplace_back(ST_CreateThread(nullptr, 0, WriteLines, &writers[i], 0, &ids[i]));
        ASSERT_TRUE(threads.back());
        raw[i] = threads.back().Get();
    }
    SetEvent(start.Get());
    // The file is read only after every writer has finished, otherwise the line count would be
    // unpredictable.
    ASSERT_EQ(WaitForMultipleObjects(kThreads, raw, TRUE, 60000), WAIT_OBJECT_0);

    const std::regex shape(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[(\d+)\] L1 Writer::Run:(\d) thread=(\d) seq=(\d+) (.*)$)");
    std::set<std::pair<int, int>> seen;
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesPerThread));
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line.substr(0, 120);
        int index = std::stoi(m[3]);
        ASSERT_EQ(std::stoi(m[2]), index);
        // The id in the brackets must be that of the thread which wrote the message, not just a
        // plausible number.
        EXPECT_EQ(std::stoul(m[1]), ids[index]);
        std::wstring padding(100 + index * 40, static_cast<wchar_t>(L'甲' + index));
        ASSERT_EQ(m[5].str(), Utf8(padding.c_str())) << "line " << seen.size();
        // A repeated pair fails here. With 2000 lines and 2000 distinct pairs, no message was lost
        // or written twice.
        EXPECT_TRUE(seen.insert({index, std::stoi(m[4])}).second);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesPerThread));
}

TEST_F(CLogTest, UnwritableFolderLosesLinesWithoutFailing)
{
    // An ordinary file stands where a folder is needed, so the log folder cannot be created below
    // it.
    std::wstring blocker = m_temp.WriteFile(L"file-not-folder", "x");
    std::wstring unwritable = blocker + L"\\logs\\Quillbox.log";
    CLog::Instance()->SetFilePath(unwritable.c_str());
    CLog::Instance()->LogEx(1, L"Lost", 1, L"%s", L"nowhere to go");
    EXPECT_FALSE(IsPathFind(unwritable.c_str()));

    // After a path that failed, a good one must work at once. The single line expected also shows
    // that the lost message was not kept and written later.
    CLog::Instance()->SetFilePath(m_strLog.c_str());
    CLog::Instance()->LogEx(1, L"Kept", 2, L"back");
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Kept:2 back"), std::string::npos);
}

TEST_F(CLogTest, ReopensWhenTheFileIsRemovedBetweenLines)
{
    CLog::Instance()->LogEx(1, L"First", 1, L"one");
    // The log must not block the deletion, and its next line must go to a new file; the first line
    // disappears with the old one.
    ASSERT_TRUE(DeleteFileW(m_strLog.c_str()));
    CLog::Instance()->LogEx(1, L"Second", 2, L"two");
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Second:2 two"), std::string::npos);
}
