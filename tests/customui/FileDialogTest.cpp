// The system's open-file dialog behind CustomUI::CFileDialog, driven as a user does: a path
// typed into its name field and its open button pressed, from inside the dialog's own loop.
#include "CustomUI/CFileDialog.h"
#include "ModalSteps.h"
#include "TempFolder.h"
#include "TestDriver.h"
#include <gtest/gtest.h>
#include <dlgs.h>
#include <string>
#include <vector>

namespace {

// Stands in for the dialog's event handler: it copies what each callback receives and answers from
// two settings, m_bAcceptInit and m_nRefusals. The three vectors grow together, so one index
// describes one pick, refused picks included.
class RecordingHook : public CustomUI::FileDlgEvent {
public:
    bool OnInitDone(HWND hDialog) override
    {
        m_hDialog = hDialog;
        ++m_nInits;
        return m_bAcceptInit;
    }
    bool OnFileOk(OFNOTIFYW* pNotify) override
    {
        const OPENFILENAMEW* ofn = pNotify->lpOFN;
        m_picks.push_back(ofn->lpstrFile);
        m_titles.push_back(ofn->lpstrFileTitle ? ofn->lpstrFileTitle : L"");
        // nFileExtension is an offset in characters from the start of lpstrFile to just after the
        // last dot, so "invoice.final.pdf" gives "pdf". An offset of 0 is recorded as an empty
        // string, not as the whole path.
        m_exts.push_back(ofn->nFileExtension ? ofn->lpstrFile + ofn->nFileExtension : L"");
        // Compares first, then decrements. With m_nRefusals at 1, the first pick tests 1 <= 0 and
        // is refused, the second tests 0 <= 0 and is accepted. The default 0 accepts at once.
        return m_nRefusals-- <= 0;
    }

    bool m_bAcceptInit = true;
    int m_nRefusals = 0;
    int m_nInits = 0;
    HWND m_hDialog = nullptr;
    std::vector<std::wstring> m_picks, m_titles, m_exts;
};

class FileDialogTest : public ::testing::Test {
protected:
    // Runs even when a fatal ASSERT has ended the test body early, so an answer still waiting then
    // is cancelled too.
    void TearDown() override { TestDriver::CancelAnswers(); }
    std::wstring MakeFile(const std::wstring& name) { return m_temp.WriteFile(name, "content"); }

    TempFolder m_temp{L"quill-filedialog"};
};

TEST_F(FileDialogTest, ChosenFileGivesOneWithItsPathNameAndExtension)
{
    const std::wstring path = MakeFile(L"invoice.final.pdf");
    RecordingHook hook;
    CustomUI::CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"PDF|*.pdf;|全部|*.*;||", nullptr, 0, 1, nullptr);
    dialog.SetHook(&hook);
    dialog.GetOFN().Flags |= OFN_FILEMUSTEXIST;
    std::vector<std::wstring> types;
    // Must be set up before DoModal, which does not return until the dialog has closed. The lambda
    // captures locals by reference, so they have to outlive that call.
    TestDriver::AnswerNextWindow(TestDriver::IsFileDialog(), [&](HWND h) {
        HWND combo = ::GetDlgItem(h, cmb1);
        // Without the combo box the loop is skipped and types stays empty, so the comparison at
        // the end fails.
        for (int i = 0; combo && i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
            // CB_GETLBTEXT takes no buffer size: each filter description must fit in 63 characters
            // plus the terminator.
            wchar_t text[64] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        (void)TestDriver::TypeFileNameAndOpen(h, path);
    });

    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(std::wstring(dialog.GetPathName().GetData()), path);
    EXPECT_STREQ(dialog.GetFileName().GetData(), L"invoice.final.pdf");
    EXPECT_STREQ(dialog.GetFileExt().GetData(), L"pdf");
    // The hook saw the dialog come up and the same choice the dialog returns.
    EXPECT_EQ(hook.m_nInits, 1);
    EXPECT_NE(hook.m_hDialog, nullptr);
    ASSERT_EQ(hook.m_picks.size(), 1u);
    EXPECT_EQ(hook.m_picks[0], path);
    EXPECT_EQ(hook.m_titles[0], L"invoice.final.pdf");
    EXPECT_EQ(hook.m_exts[0], L"pdf");
    // "|" separates the filter's texts: two types, each shown by its description.
    EXPECT_EQ(types, (std::vector<std::wstring>{L"PDF", L"全部"}));
}

TEST_F(FileDialogTest, RefusedPickKeepsTheDialogOpenWithTheNameUntilAnAcceptedOne)
{
    const std::wstring refused = MakeFile(L"big.pdf");
    const std::wstring accepted = MakeFile(L"small.pdf");
    RecordingHook hook;
    hook.m_nRefusals = 1;
    CustomUI::CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, nullptr, 0, 1, nullptr);
    dialog.SetHook(&hook);
    int step = 0;
    std::wstring shownAfterRefusal;
    // A small state machine: step 0 submits the refused file, step 1 waits for the hook to record
    // it and submits the other, step 2 ends it. When typing fails, step keeps its value and the
    // next call tries again.
    ModalSteps steps([&] {
        HWND h = TestDriver::FindFileDialog();
        if (!h) return false;
        if (step == 0) {
            step = TestDriver::TypeFileNameAndOpen(h, refused) ? 1 : 0;
        } else if (step == 1 && hook.m_picks.size() == 1) {
            // Read before the next name is typed, which would replace the text under test.
            shownAfterRefusal = TestDriver::FileDialogName(h);
            step = TestDriver::TypeFileNameAndOpen(h, accepted) ? 2 : 1;
        }
        return step == 2;
    });

    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(steps.Done());
    ASSERT_EQ(hook.m_picks.size(), 2u);
    EXPECT_EQ(hook.m_picks[0], refused);
    EXPECT_NE(shownAfterRefusal.find(L"big.pdf"), std::wstring::npos) << "the refused name left the field";
    EXPECT_EQ(std::wstring(dialog.GetPathName().GetData()), accepted);
}

TEST_F(FileDialogTest, CancelAndARefusedStartGiveTwoWithoutAskingForAChoice)
{
    // With true the dialog opens and is cancelled; with false the hook rejects the start, so no
    // answer is queued and DoModal has to return by itself.
    for (bool acceptInit : {true, false}) {
        RecordingHook hook;
        hook.m_bAcceptInit = acceptInit;
        CustomUI::CFileDialog dialog(TRUE, nullptr, L"预置.pdf", OFN_HIDEREADONLY, nullptr, nullptr, 0, 1, nullptr);
        dialog.SetHook(&hook);
        std::wstring initialName;
        if (acceptInit) {
            TestDriver::AnswerNextWindow(TestDriver::IsFileDialog(), [&](HWND h) {
                initialName = TestDriver::FileDialogName(h);
                TestDriver::CancelFileDialog()(h);
            });
        }
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << acceptInit;
        EXPECT_TRUE(TestDriver::AllAnswered());
        EXPECT_EQ(hook.m_nInits, 1);
        EXPECT_TRUE(hook.m_picks.empty());
        if (acceptInit) {
            EXPECT_EQ(initialName, L"预置.pdf");
        }
        EXPECT_EQ(TestDriver::FindFileDialog(), nullptr);
    }
}

} // namespace
