/*
 * Tests modal loops of skinned windows: nesting, result codes, early destruction and the lifetime
 * of self-deleting objects. ShowModal blocks its caller, so a test first queues with TestDriver
 * what shall happen once a matching window appears, then opens the window and enters the loop. The
 * queued action runs inside that loop and usually clicks a button, whose handler opens the next
 * window or closes its own. After each test the fixture checks that the queue was used up.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// Builds a skin with a single named button. The name doubles as the mark by which HasControl picks
// the right window, so windows open together need different names.
std::wstring SkinWithButton(const wchar_t* name)
{
    return std::wstring(L"<Window size=\"200,100\"><VerticalLayout><Button name=\"") + name + L"\" height=\"40\"/></VerticalLayout></Window>";
}

class ModalTest : public ::testing::Test {
protected:
    // The windows need the module handle before they are created, and this fixture is not derived
    // from the one in SkinWindow.h.
    void SetUp() override { CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
    // Answers left over are reported and then cancelled, so they cannot act on windows of the next
    // test.
    void TearDown() override
    {
        EXPECT_TRUE(TestDriver::AllAnswered()) << "an expected window never came";
        TestDriver::CancelAnswers();
        TestDriver::PumpPending();
    }
};

} // namespace

TEST_F(ModalTest, ThreeNestedLoopsEachReturnTheirOwnCode)
{
    std::vector<UINT> results;
    SkinWindow outer(SkinWithButton(L"open1"));
    SkinWindow middle(SkinWithButton(L"open2"));
    SkinWindow inner(SkinWithButton(L"close3"));
    outer.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click") return;
        // Runs inside a click dispatched by the outer loop, so the middle loop nests within it,
        // and the code below waits until middle has closed.
        middle.Open(200, 100, outer.GetHWND());
        results.push_back(middle.ShowModal());
        outer.Close(1);
    };
    middle.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click") return;
        inner.Open(200, 100, middle.GetHWND());
        results.push_back(inner.ShowModal());
        // The owner must be usable again by the time ShowModal returns, before it closes itself.
        EXPECT_TRUE(::IsWindowEnabled(middle.GetHWND()));
        middle.Close(2);
    };
    inner.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click") return;
        EXPECT_FALSE(::IsWindowEnabled(middle.GetHWND())) << "the owner stays disabled while its modal child runs";
        EXPECT_FALSE(::IsWindowEnabled(outer.GetHWND()));
        inner.Close(3);
    };
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"open1"), TestDriver::ClickControl(L"open1"));
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"open2"), TestDriver::ClickControl(L"open2"));
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"close3"), TestDriver::ClickControl(L"close3"));
    ASSERT_NE(outer.Open(), nullptr);
    results.push_back(outer.ShowModal());
    // Results are stored as the loops unwind, innermost first.
    EXPECT_EQ(results, (std::vector<UINT>{3, 2, 1}));
    EXPECT_TRUE(outer.bFinal && middle.bFinal && inner.bFinal);
}

TEST_F(ModalTest, ClosingTheOuterWindowFromAnInnerLoopEndsBothLoops)
{
    // Closing the owner first destroys the owned inner window with it, before its own close.
    struct { bool innerFirst; UINT innerResult; } cases[] = {{true, 5}, {false, 0}};
    for (auto& tc : cases) {
        SkinWindow outer(SkinWithButton(L"open"));
        SkinWindow inner(SkinWithButton(L"x"));
        // Starts at a value that neither case expects, so a handler that did not finish cannot
        // pass by chance.
        UINT innerResult = 99;
        outer.onNotify = [&](TNotifyUI& msg) {
            if (msg.sType != L"click") return;
            inner.Open(200, 100, outer.GetHWND());
            innerResult = inner.ShowModal();
        };
        TestDriver::AnswerNextWindow(TestDriver::HasControl(L"open"), TestDriver::ClickControl(L"open"));
        // Called while the inner loop runs, with both windows open.
        TestDriver::AnswerNextWindow(TestDriver::HasControl(L"x"), [&](HWND) {
            if (tc.innerFirst) inner.Close(5);
            outer.Close(6); // dispatched by the inner loop
            // By now the inner window is gone along with its owner, so this late code 5 must not
            // replace the result 0.
            if (!tc.innerFirst) inner.Close(5);
        });
        ASSERT_NE(outer.Open(), nullptr);
        EXPECT_EQ(outer.ShowModal(), 6u) << tc.innerFirst;
        EXPECT_EQ(innerResult, tc.innerResult) << tc.innerFirst;
        EXPECT_FALSE(::IsWindow(inner.GetHWND()));
    }
}

TEST_F(ModalTest, DestroyedOrQuitWindowNeverLeavesTheLoopHanging)
{
    SkinWindow destroyed(SkinWithButton(L"d"));
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"d"), [](HWND h) { ::DestroyWindow(h); });
    ASSERT_NE(destroyed.Open(), nullptr);
    // A window destroyed without Close has no code of its own and yields 0.
    EXPECT_EQ(destroyed.ShowModal(), 0u);

    SkinWindow quitting(SkinWithButton(L"q"));
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"q"), [](HWND) { ::PostQuitMessage(42); });
    ASSERT_NE(quitting.Open(), nullptr);
    // The code returned here is not checked; what counts is the quit message left behind.
    quitting.ShowModal();
    MSG msg = {};
    // A loop that takes WM_QUIT from the queue has to post it again, or the loops around it would
    // go on. Removing it here also keeps it from ending a loop in a later test.
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was swallowed by the modal loop";
    EXPECT_EQ(msg.wParam, 42u);
    ::DestroyWindow(quitting.GetHWND());

    SkinWindow gone(SkinWithButton(L"g"));
    EXPECT_EQ(gone.ShowModal(), static_cast<UINT>(-1)) << "no window: no loop";
}

TEST_F(ModalTest, SelfDeletingWindowClosedFromItsOwnHandler)
{
    auto* w = new SkinWindow(SkinWithButton(L"bye"));
    // The object must come from new, since the window deletes it with its final message.
    w->bDeleteOnFinal = true;
    w->onNotify = [w](TNotifyUI& msg) {
        if (msg.sType == L"click") w->Close(4);
    };
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"bye"), TestDriver::ClickControl(L"bye"));
    ASSERT_NE(w->Open(), nullptr);
    // The result has to survive the object: ShowModal returns it after w was deleted, and w must
    // not be used from here on.
    EXPECT_EQ(w->ShowModal(), 4u); // w is deleted by now
}

TEST_F(ModalTest, AFailedCreationLeavesTheObjectToItsCreator)
{
    // A self-deleting window whose skin could not be read deleted itself inside Create,
    // which then wrote to it, and its creator freed it a second time.
    for (const wchar_t* skin : {L"<Window><VerticalLayout>", L"", L"not xml at all", L"<Window/>"}) {
        SCOPED_TRACE(skin);
        auto* w = new SkinWindow(skin);
        w->bDeleteOnFinal = true;
        EXPECT_EQ(w->Open(), nullptr);
        // No final message ran, so the self-deletion did not happen and the delete below is the
        // single one.
        EXPECT_FALSE(w->bFinal);
        EXPECT_EQ(w->GetHWND(), nullptr);
        delete w;
    }
}

TEST_F(ModalTest, WindowDestroyedFromInsideItsOwnClickHandler)
{
    // Destroying a self-deleting window from its own notification used to free the paint
    // manager while its mouse handler was still running.
    SkinWindow w(SkinWithButton(L"kill"));
    // Starts as true so that a click handler which did not run fails the check.
    bool finalInsideHandler = true;
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click") return;
        ::DestroyWindow(w.GetHWND());
        // Reads the member right after the window is destroyed, which works because the final step
        // waits until the handler has returned.
        finalInsideHandler = w.bFinal;
    };
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"kill"), TestDriver::ClickControl(L"kill"));
    ASSERT_NE(w.Open(), nullptr);
    EXPECT_EQ(w.ShowModal(), 0u);
    EXPECT_FALSE(finalInsideHandler) << "the final message ran under the window's own handlers";
    EXPECT_TRUE(w.bFinal);

    // An object that dies before its window leaves the window harmless.
    HWND orphan = nullptr;
    {
        SkinWindow shortLived(SkinWithButton(L"o"));
        // The handle outlives the object: leaving this block destroys the SkinWindow but not the
        // window.
        orphan = shortLived.Open();
        ASSERT_NE(orphan, nullptr);
    }
    ::SendMessageW(orphan, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ::InvalidateRect(orphan, nullptr, TRUE);
    TestDriver::PumpPending();
    // The window still exists, yet it no longer leads to a paint manager.
    EXPECT_EQ(CPaintManagerUI::FromHWND(orphan), nullptr);
    ::DestroyWindow(orphan);
}

TEST_F(ModalTest, AnswerFindsAWindowOpenedBeforeItWasQueued)
{
    SkinWindow w(SkinWithButton(L"z"));
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == L"click") w.Close(9);
    };
    ASSERT_NE(w.Open(), nullptr);
    // Queued after Open, so the search has to cover windows already on screen and not just newly
    // created ones.
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"z"), TestDriver::ClickControl(L"z"));
    EXPECT_EQ(w.ShowModal(), 9u);
}

TEST_F(ModalTest, SystemMessageBoxIsAnsweredByButtonId)
{
    // MessageBoxW runs its own loop and returns only after a button is pressed, so the answer has
    // to be queued first.
    TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), TestDriver::PressButton(IDNO));
    EXPECT_EQ(::MessageBoxW(nullptr, L"Really?", L"Question", MB_YESNO), IDNO);
    TestDriver::AnswerNextWindow(TestDriver::HasButtonText(L"OK"), TestDriver::PressButtonWithText(L"OK"));
    EXPECT_EQ(::MessageBoxW(nullptr, L"Done", L"Notice", MB_OK), IDOK);
}
