// A window that waits for an answer the test does not give fails that test within seconds
// and is closed; the suites used to wait for ctest's time limit instead.
#include "ModalSteps.h"
#include "TestDriver.h"
#include "MsgBox/SMessageBoxEx.h"
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <commdlg.h>
#include <functional>
#include <string>

namespace {

struct CUnanswered {
    const char* name;
    std::function<void()> show;
    const char* expected[3]; // parts of the failure message: class, caption, text
};

void ShowOpenDialog()
{
    wchar_t file[MAX_PATH] = L"预期之外.txt";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"选择资料";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    static_cast<void>(::GetOpenFileNameW(&ofn));
}

// The failures the watch of this test reported while show ran; how long show took.
DWORD FailuresWhile(const std::function<void()>& show, testing::TestPartResultArray& failures)
{
    const DWORD start = ::GetTickCount();
    {
        testing::ScopedFakeTestPartResultReporter capture(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        show();
    }
    return ::GetTickCount() - start;
}

TEST(WindowWatchTest, AnUnansweredWindowFailsTheTestInSecondsNamingItAndIsClosed)
{
    const CUnanswered cases[] = {
        {"message box", [] { SMessageBoxEx(L"文件过大，无法上传", SMB_ERROR, nullptr, 1); },
         {"QuillboxMessageBox", "错误", "文件过大，无法上传"}},
        {"system message box", [] { ::MessageBoxW(nullptr, L"磁盘已满", L"系统提示", MB_OK); },
         {"#32770", "系统提示", "磁盘已满"}},
        {"file dialog", ShowOpenDialog, {"#32770", "选择资料", "预期之外.txt"}},
    };
    for (const CUnanswered& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestPartResultArray failures;
        EXPECT_LT(FailuresWhile(c.show, failures), 10000u);
        ASSERT_EQ(failures.size(), 1);
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        for (const char* part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        for (HWND left : TestDriver::TopLevelWindows()) EXPECT_FALSE(TestDriver::IsAskingWindow(left));
    }
}

TEST(WindowWatchTest, AWindowTheTestAnswersIsNotReported)
{
    // Answered from the queue, and stepped through by the test itself after the grace time.
    struct CAnswered {
        const char* name;
        std::function<int()> run;
        int result;
    };
    const CAnswered cases[] = {
        {"queued answer",
         [] {
             TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_YES));
             return SMessageBoxEx(L"是否继续？", SMB_QUESTION, nullptr, 1);
         },
         SMB_YES},
        {"own steps, late",
         [] {
             const DWORD start = ::GetTickCount();
             ModalSteps steps([start] {
                 HWND box = ::FindWindowW(SMESSAGEBOX_CLASS, nullptr);
                 if (box == nullptr || ::GetTickCount() - start < 4000) return false;
                 TestDriver::AnswerMessageBox(SMB_NO)(box);
                 return true;
             });
             return SMessageBoxEx(L"是否继续？", SMB_QUESTION, nullptr, 1);
         },
         SMB_NO},
    };
    for (const CAnswered& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        testing::TestPartResultArray failures;
        FailuresWhile([&] { result = c.run(); }, failures);
        EXPECT_EQ(failures.size(), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(TestDriver::AllAnswered());
    }
}

} // namespace
