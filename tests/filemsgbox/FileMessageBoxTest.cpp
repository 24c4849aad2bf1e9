/*
 * Drives the modal file message box from inside its own modal loop and checks the result code, the
 * caller's folder text and that the window is gone afterwards. ShowFileMessageBox blocks, so each
 * test sets up a ModalSteps callback first; it looks for the box or the folder picker, acts on
 * what it finds, and returns true once it has nothing left to do. Run plays a scripted list of
 * buttons and picker answers this way, while the tests for closing and quitting bring their own
 * callbacks.
 */
#include "TestUtil.h"
#include "ModalSteps.h"
#include "window/WindowClasses.h"
#include "dialogs/ModalMsgBox.h"
#include "CustomUI/FileIcon.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>

using namespace DuiLib;
using TestUtil::ExeFolder;

namespace {

// A missing control gives a marker text, so a failed lookup can't pass for a control whose text is
// empty.
std::wstring ControlText(HWND window, const wchar_t* name)
{
    CControlUI* control = TestDriver::FindControl(window, name);
    return control ? std::wstring(control->GetText().GetData()) : L"<missing>";
}

// Answers the folder picker: cancel, or type a folder into its name box (control 1152
// under Wine) and accept.
void AnswerPicker(HWND picker, const std::wstring& folder)
{
    if (folder.empty()) {
        PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The text is set before the OK command is posted, so the picker finds the folder in place
    // when it handles the command.
    SetDlgItemTextW(picker, 1152, folder.c_str());
    PostMessageW(picker, WM_COMMAND, IDOK, 0);
}

// One user's way through the box: buttons pressed in order; a picker that opens after
// "saveas" is answered with the next entry of answers ("" cancels).
struct Script {
    std::vector<const wchar_t*> buttons;
    std::vector<std::wstring> answers;
};

class FileMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        CPaintManagerUI::SetResourcePath((ExeFolder() + L"\\skin").c_str());
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's
        // folders. GetTempPathW ends its result with a backslash, so none is added.
        m_strStart = std::wstring(temp) + L"quill-filebox-" + std::to_wstring(GetCurrentProcessId());
        m_strChoice = m_strStart + L"\\另存";
        CreateDirectoryW(m_strStart.c_str(), nullptr);
        CreateDirectoryW(m_strChoice.c_str(), nullptr);
    }
    void TearDown() override
    {
        // The inner folder goes first, because RemoveDirectoryW removes only empty folders.
        RemoveDirectoryW(m_strChoice.c_str());
        RemoveDirectoryW(m_strStart.c_str());
    }

    // Runs the box for name with folder, acting as the script says.
    int Run(const wchar_t* name, BaseLib::CTString& folder, const Script& script)
    {
        size_t nextButton = 0;
        size_t nextAnswer = 0;
        bool pickerOpen = false;
        // The callback runs again and again while the box is up, so the counters and the flag
        // outside it carry the progress from one call to the next.
        ModalSteps steps([&] {
            if (HWND picker = FindSystemDialog()) {
                // One picker can be seen by several calls. The flag lets it use up a single answer
                // and is cleared only when a call finds no picker, so the next picker gets the
                // next answer.
                if (!pickerOpen && nextAnswer < script.answers.size()) {
                    pickerOpen = true;
                    AnswerPicker(picker, script.answers[nextAnswer++]);
                }
                return false;
            }
            pickerOpen = false;
            HWND box = TestDriver::FindWindowWithControl(L"saveas");
            if (!box || nextButton >= script.buttons.size()) return false;
            // The texts are read before the first press, since that press may close the box and
            // Run returns only after it is gone.
            if (nextButton == 0) {
                m_strTitle = ControlText(box, L"title");
                m_strDescription = ControlText(box, L"file");
            }
            // A button after "saveas" waits until its picker has come and gone.
            if (nextButton > 0 && wcscmp(script.buttons[nextButton - 1], L"saveas") == 0 &&
                nextAnswer < nextButton)
                return false;
            EXPECT_TRUE(ClickControl(box, script.buttons[nextButton++]));
            // With saveas and ok and one answer, the first press gives 1 of 2 buttons, so the
            // steps go on; ok then waits until nextAnswer has risen from 0 to 1. With saveas alone
            // the buttons are used up at once, but 1 <= 0 is false, which keeps the steps alive to
            // answer the picker.
            return nextButton == script.buttons.size() && script.answers.size() <= nextAnswer;
        });
        return ShowFileMessageBox(name, folder);
    }

    std::wstring m_strStart;
    std::wstring m_strChoice;
    std::wstring m_strTitle;
    std::wstring m_strDescription;
};

TEST_F(FileMessageBoxTest, ButtonsGiveTheirResultsAndOnlyAChosenFolderReplacesTheCallers)
{
    const struct {
        const char* what;
        Script script;
        int result;
        bool folderReplaced;
    } cases[] = {
        {"ok", {{L"ok"}, {}}, 0, false},
        {"cancel", {{L"cancel"}, {}}, 2, false},
        {"close", {{L"close"}, {}}, 2, false},
        {"saveas, folder choice cancelled, then ok", {{L"saveas", L"ok"}, {L""}}, 0, false},
        {"saveas, folder choice cancelled, then cancel", {{L"saveas", L"cancel"}, {L""}}, 2, false},
        {"saveas with a folder chosen", {{L"saveas"}, {m_strChoice}}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder text for each case, so a replacement made by one can't show up in the
        // next.
        BaseLib::CTString folder(m_strStart.c_str());
        EXPECT_EQ(Run(L"补丁.pdf", folder, c.script), c.result);
        if (c.folderReplaced) {
            // The picker may report the folder in its own letter case.
            EXPECT_EQ(_wcsicmp(folder, m_strChoice.c_str()), 0) << std::string(c.what);
            // The comparison above stops at the terminating null, so the stored length is checked
            // as well: the chosen path is three characters longer than the starting one.
            EXPECT_EQ(folder.GetLength(), static_cast<int>(m_strChoice.size()));
        } else {
            EXPECT_STREQ(folder, m_strStart.c_str());
        }
        EXPECT_FALSE(TestDriver::FindWindowWithControl(L"saveas"));
    }
}

TEST_F(FileMessageBoxTest, ShowsCaptionAndNameAlsoWhenTheNameIsEmpty)
{
    const struct {
        const wchar_t* name;
        const wchar_t* description;
    } cases[] = {
        {L"补丁.pdf", L"{p}{c #4291b4}名称：{/c}补丁.pdf{/p}"},
        {L"", L"{p}{c #4291b4}名称：{/c}{/p}"},
        // A name is text, never a format.
        {L"%s%n.txt", L"{p}{c #4291b4}名称：{/c}%s%n.txt{/p}"},
    };
    // The expected texts hold the label's markup around the name. An empty name leaves the label
    // with nothing behind it, and percent signs come through unchanged.
    for (const auto& c : cases) {
        BaseLib::CTString folder(m_strStart.c_str());
        EXPECT_EQ(Run(c.name, folder, {{L"cancel"}, {}}), 2);
        EXPECT_EQ(m_strTitle, L"文件");
        EXPECT_EQ(m_strDescription, c.description);
    }
}

// Used to answer 0 ("open"): the system's close reached the modal result as WM_CLOSE's 0, and
// the download pages then opened and ran the file.
TEST_F(FileMessageBoxTest, ClosingWithoutAButtonGivesUp)
{
    const struct {
        const char* what;
        std::function<void(HWND)> close;
    } cases[] = {
        {"Alt+F4", [](HWND box) { PostMessageW(box, WM_SYSKEYDOWN, VK_F4, 1 << 29); }},
        {"system menu or taskbar", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"close request from outside", [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BaseLib::CTString folder(m_strStart.c_str());
        ModalSteps steps([&] {
            HWND box = TestDriver::FindWindowWithControl(L"saveas");
            if (!box) return false;
            // The message is posted, so the box handles it in its own loop after this step has
            // returned; returning true keeps it from being posted twice.
            c.close(box);
            return true;
        });
        EXPECT_EQ(ShowFileMessageBox(L"补丁.pdf", folder), kFileBoxGiveUp);
        EXPECT_TRUE(steps.Done());
        EXPECT_STREQ(folder, m_strStart.c_str());
        EXPECT_FALSE(TestDriver::FindWindowWithControl(L"saveas"));
    }
}

// Used to answer 0 and leave the native window alive after its object was gone.
TEST_F(FileMessageBoxTest, QuitDuringTheBoxGivesUpAndDestroysIt)
{
    BaseLib::CTString folder(m_strStart.c_str());
    ModalSteps steps([&] {
        if (!TestDriver::FindWindowWithControl(L"saveas")) return false;
        // WM_QUIT ends whichever message loop fetches it, here the box's own. The exit code 5 is
        // there to be recognised later.
        PostQuitMessage(5);
        return true;
    });
    EXPECT_EQ(ShowFileMessageBox(L"补丁.pdf", folder), kFileBoxGiveUp);
    EXPECT_TRUE(steps.Done());
    EXPECT_FALSE(TestDriver::FindWindowWithControl(L"saveas"));
    // Searching by window class also finds a native window whose controls no longer exist, which
    // the search by control name would miss.
    EXPECT_FALSE(FindWindowW(kFileMessageBoxClass, nullptr));
    MSG msg{};
    // The box has to post the quit again for the loop outside it. Taking it out of the queue here
    // also keeps it from ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is passed on";
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(FileMessageBoxTest, DuiStringFolderIsReplacedLikeTheRecordsText)
{
    CDuiString folder(m_strStart.c_str());
    size_t step = 0;
    ModalSteps steps([&] {
        if (HWND picker = FindSystemDialog()) {
            if (step == 1) AnswerPicker(picker, m_strChoice);
            step = 2;
            return true;
        }
        HWND box = TestDriver::FindWindowWithControl(L"saveas");
        // The step moves on only after a successful click, so a failed one is tried again on the
        // next call.
        if (box && step == 0 && ClickControl(box, L"saveas")) step = 1;
        return false;
    });
    EXPECT_EQ(ShowFileMessageBox(L"x.txt", folder), 1);
    EXPECT_EQ(_wcsicmp(folder, m_strChoice.c_str()), 0);
}

} // namespace
