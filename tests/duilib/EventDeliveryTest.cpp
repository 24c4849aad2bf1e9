/*
 * Drives a real window with mouse, keyboard and timer input and checks which controls see each
 * event. The tests hook an EventLog or another delegate into a control's OnEvent, act through
 * TestDriver, then compare what the delegate saw with the notifications the window recorded. A
 * delegate that returns true lets the event go on to the control, and one that returns false ends
 * it there. The last test exercises the delegate list alone, without a window.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// The order of the buttons is also their tab order (a, b, row1, row2), which the keyboard test
// relies on.
const wchar_t kSkin[] = LR"(<Window size="300,200">
  <VerticalLayout name="root">
    <Button name="a" height="50"/>
    <Button name="b" height="50"/>
    <VerticalLayout name="rows" height="50">
      <CountedButton name="row1" height="25"/>
      <CountedButton name="row2" height="25"/>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

// Shared by the whole process, so Open sets it back to zero before each window.
int g_destroyed = 0;

class CountedButton : public CButtonUI {
public:
    ~CountedButton() override { ++g_destroyed; }
};

// Records the types of the events a control's OnEvent sees; answers `answer` for `consume`.
struct EventLog {
    std::vector<int> types;
    // The default matches no event, so a plain log only watches and lets everything through.
    int consume = -1;
    std::function<void(TEventUI*)> onConsume;
    bool Handle(void* p)
    {
        auto* ev = static_cast<TEventUI*>(p);
        // Recorded before the decision below, so consumed events are counted too.
        types.push_back(ev->Type);
        if (ev->Type != consume) return true;
        // Runs while the event is still being delivered, which lets a test remove the sender in
        // the middle of it.
        if (onConsume) onConsume(ev);
        return false;
    }
    int Count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
};

POINT Centre(CControlUI* c)
{
    RECT rc = c->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class EventDeliveryTest : public SkinWindowTest {
protected:
    SkinWindow& Open()
    {
        g_destroyed = 0;
        m_window = std::make_unique<SkinWindow>(kSkin);
        // Must be set before the window opens, because CountedButton is known only to this
        // callback and the skin needs it while it is being built.
        m_window->onCreateControl = [](LPCTSTR cls) -> CControlUI* {
            return wcscmp(cls, L"CountedButton") == 0 ? new CountedButton : nullptr;
        };
        EXPECT_NE(m_window->Open(), nullptr);
        // Tests start from a window that has finished initialising, so its start-up notifications
        // do not mix with theirs.
        EXPECT_TRUE(TestDriver::PumpUntil([this] { return m_window->SawType(L"windowinit"); }));
        return *m_window;
    }
};

} // namespace

TEST_F(EventDeliveryTest, ButtonUpOnlyAfterPressAndReleaseOverTheSameControl)
{
    SkinWindow& w = Open();
    CControlUI* a = w.Find(L"a");
    CControlUI* b = w.Find(L"b");
    // Both crossed cases expect no button-up on either control: the release is not handed to the
    // control under the pointer, nor to the one that was pressed.
    struct { const char* what; CControlUI* from; CControlUI* to; int upsA; int upsB; bool clickA; } cases[] = {
        {"press and release on a", a, a, 1, 0, true},
        {"press on a, release on b", a, b, 0, 0, false},
        {"press on b, release on a", b, a, 0, 0, false},
    };
    for (auto& tc : cases) {
        EventLog logA, logB;
        a->OnEvent += MakeDelegate(&logA, &EventLog::Handle);
        b->OnEvent += MakeDelegate(&logB, &EventLog::Handle);
        // Without this the click:a of the first case would still be in the list and fail the
        // second.
        w.notifications.clear();
        ASSERT_TRUE(TestDriver::Drag(w.GetHWND(), Centre(tc.from), Centre(tc.to)));
        EXPECT_EQ(logA.Count(UIEVENT_BUTTONUP), tc.upsA) << tc.what;
        EXPECT_EQ(logB.Count(UIEVENT_BUTTONUP), tc.upsB) << tc.what;
        EXPECT_EQ(w.Saw(L"click:a"), tc.clickA) << tc.what;
        EXPECT_FALSE(w.Saw(L"click:b")) << tc.what;
        EXPECT_EQ((tc.from == a ? logA : logB).Count(UIEVENT_BUTTONDOWN), 1) << tc.what;
        // A release elsewhere sends the pressed button no button-up, yet its pushed state must
        // still go away.
        EXPECT_EQ(static_cast<CButtonUI*>(tc.from)->GetButtonState() & UISTATE_PUSHED, 0u) << "press left behind: " << tc.what;
        // The delegates point at logs that die with this iteration, so they have to come off
        // first. A newly made delegate with the same object and method matches the one that was
        // added.
        a->OnEvent -= MakeDelegate(&logA, &EventLog::Handle);
        b->OnEvent -= MakeDelegate(&logB, &EventLog::Handle);
    }
}

TEST_F(EventDeliveryTest, DelegateAnsweringFalseConsumesOnlyThatEvent)
{
    SkinWindow& w = Open();
    auto* a = static_cast<CButtonUI*>(w.Find(L"a"));
    EventLog log;
    log.consume = UIEVENT_BUTTONUP;
    a->OnEvent += MakeDelegate(&log, &EventLog::Handle);
    ASSERT_TRUE(TestDriver::Click(a));
    EXPECT_EQ(log.Count(UIEVENT_BUTTONUP), 1);
    EXPECT_FALSE(w.Saw(L"click:a")) << "the consumed button-up must not reach DoEvent";
    // Other types went on to the button: the hover made it hot.
    EXPECT_GE(log.Count(UIEVENT_MOUSEMOVE), 1);
    EXPECT_NE(a->GetButtonState() & UISTATE_HOT, 0u);

    ::SendMessageW(w.GetHWND(), WM_MOUSEHOVER, 0, MAKELPARAM(Centre(a).x, Centre(a).y));
    // The hover message is sent by hand rather than waited for, and SendMessage returns only after
    // it is handled, so the log can be read at once.
    EXPECT_EQ(log.Count(UIEVENT_MOUSEHOVER), 1);

    // A plain function works as a delegate too, and removing it restores the click.
    a->OnEvent -= MakeDelegate(&log, &EventLog::Handle);
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to the plain function pointer needed below.
    static int calls = 0;
    auto count = [](void*) { ++calls; return true; };
    a->OnEvent += static_cast<bool (*)(void*)>(count);
    ASSERT_TRUE(TestDriver::Click(a));
    // The list needs no clearing first, since the check above showed that it held no click:a.
    EXPECT_TRUE(w.Saw(L"click:a"));
    EXPECT_GT(calls, 0);
}

TEST_F(EventDeliveryTest, DisabledControlsAndTheInsideOfDisabledContainersTakeNoClicks)
{
    // Delegates run before a control's own handling, so a greyed row's buttons used to act.
    SkinWindow& w = Open();
    CControlUI* a = w.Find(L"a");
    CControlUI* row1 = w.Find(L"row1");
    CControlUI* rows = w.Find(L"rows");
    // The second case disables the parent and clicks the child, whose own enabled flag is never
    // touched.
    struct { const char* what; CControlUI* disable; CControlUI* click; } cases[] = {
        {"disabled button", a, a},
        {"button inside a disabled container", rows, row1},
    };
    for (auto& tc : cases) {
        EventLog log;
        tc.click->OnEvent += MakeDelegate(&log, &EventLog::Handle);
        tc.disable->SetEnabled(false);
        w.notifications.clear();
        ASSERT_TRUE(TestDriver::Click(tc.click));
        // The delegate must stay silent as well, because it would otherwise act before the control
        // could refuse.
        EXPECT_EQ(log.Count(UIEVENT_BUTTONDOWN) + log.Count(UIEVENT_BUTTONUP), 0) << tc.what;
        EXPECT_FALSE(w.SawType(L"click")) << tc.what;
        // The same click is repeated with the control enabled, which proves that the zero counts
        // came from disabling and not from a click that missed.
        tc.disable->SetEnabled(true);
        ASSERT_TRUE(TestDriver::Click(tc.click));
        EXPECT_EQ(log.Count(UIEVENT_BUTTONUP), 1) << tc.what;
        EXPECT_TRUE(w.SawType(L"click")) << tc.what;
        tc.click->OnEvent -= MakeDelegate(&log, &EventLog::Handle);
    }
}

TEST_F(EventDeliveryTest, ControlRemovingItselfFromItsOwnDelegateLivesUntilTheEventReturns)
{
    SkinWindow& w = Open();
    auto* rows = static_cast<CContainerUI*>(w.Find(L"rows"));
    CControlUI* row1 = w.Find(L"row1");
    EventLog log;
    log.consume = UIEVENT_BUTTONUP;
    bool aliveAfterRemove = false;
    log.onConsume = [&](TEventUI* ev) {
        EXPECT_TRUE(rows->Remove(ev->pSender));
        // The sender is read again after its removal, so Remove has to take it out of the tree now
        // and leave its destruction for later.
        aliveAfterRemove = g_destroyed == 0 && ev->pSender->GetName() == L"row1";
    };
    row1->OnEvent += MakeDelegate(&log, &EventLog::Handle);
    ASSERT_TRUE(TestDriver::Click(row1));
    EXPECT_TRUE(aliveAfterRemove);
    // Destruction may come after Click has returned, hence the wait on the counter instead of a
    // direct check.
    EXPECT_TRUE(TestDriver::PumpUntil([] { return g_destroyed == 1; }));
    EXPECT_EQ(rows->GetCount(), 1);
    EXPECT_EQ(w.Find(L"row1"), nullptr);

    // The same through the click notification, and a later click on the removed spot is harmless.
    CControlUI* row2 = w.Find(L"row2");
    w.onNotify = [&](TNotifyUI& msg) {
        // The handler stays installed after row2 is gone, so it only compares the pointer and
        // never reads through it.
        if (msg.sType == L"click" && msg.pSender == row2) rows->Remove(row2);
    };
    // Taken while row2 still exists; the last click needs the spot when there is no control left
    // to ask.
    POINT where = Centre(row2);
    ASSERT_TRUE(TestDriver::Click(row2));
    EXPECT_TRUE(TestDriver::PumpUntil([] { return g_destroyed == 2; }));
    EXPECT_EQ(rows->GetCount(), 0);
    EXPECT_TRUE(TestDriver::ClickAt(w.GetHWND(), where));
}

TEST_F(EventDeliveryTest, TimerReachesTheControlsEventSourceUntilKilledOrRemoved)
{
    SkinWindow& w = Open();
    CControlUI* a = w.Find(L"a");
    CControlUI* row1 = w.Find(L"row1");
    std::vector<WPARAM> ids;
    struct TimerLog {
        std::vector<WPARAM>* ids;
        bool Handle(void* p)
        {
            auto* ev = static_cast<TEventUI*>(p);
            // Only timer events are recorded and consumed; everything else goes on to the button
            // as usual.
            if (ev->Type != UIEVENT_TIMER) return true;
            ids->push_back(ev->wParam);
            return false;
        }
    } log{&ids};
    a->OnEvent += MakeDelegate(&log, &TimerLog::Handle);
    ASSERT_TRUE(w.Manager().SetTimer(a, 7, 20));
    ASSERT_TRUE(w.Manager().SetTimer(row1, 8, 20));
    // Three ticks show that the timer repeats instead of firing once.
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return ids.size() >= 3; }));
    // Both timers run in the same window, so an id of 8 here would mean that row1's tick had
    // reached a.
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](WPARAM id) { return id == 7; }));
    EXPECT_FALSE(w.Saw(L"timer:a")) << "a consumed timer event sends no notification";
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return w.Saw(L"timer:row1"); })) << "an unconsumed one does";

    EXPECT_TRUE(w.Manager().KillTimer(a, 7));
    // The second call finds no such timer and says so.
    EXPECT_FALSE(w.Manager().KillTimer(a, 7));
    // Nobody kills timer 8: removing its control has to be enough.
    static_cast<CContainerUI*>(w.Find(L"rows"))->Remove(row1);
    size_t seen = ids.size();
    w.notifications.clear();
    ::Sleep(60);
    // The sleep covers three periods of 20 ms, so a timer still running would have a tick due by
    // now.
    TestDriver::PumpPending();
    EXPECT_EQ(ids.size(), seen);
    EXPECT_FALSE(w.SawType(L"timer")) << "the removed control's timer was not stopped";
    EXPECT_FALSE(w.Manager().SetTimer(nullptr, 1, 10));
}

TEST_F(EventDeliveryTest, KeyboardMovesFocusAndActivates)
{
    SkinWindow& w = Open();
    CControlUI* a = w.Find(L"a");
    CControlUI* b = w.Find(L"b");
    HWND h = w.GetHWND();
    ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(w.Manager().GetFocus(), a);
    ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(w.Manager().GetFocus(), b);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
    ::SendMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(w.Saw(L"click:b"));
    ::SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    // Return and Space each add one click to the same list, which gives two.
    EXPECT_EQ(std::count(w.notifications.begin(), w.notifications.end(), L"click:b"), 2);
    // Focus wraps from the last tab stop to the first, and Shift+Tab goes back.
    for (int i = 0; i < 3; ++i) ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    // From b the three Tabs visit row1 and row2 and then wrap to a.
    EXPECT_EQ(w.Manager().GetFocus(), a);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // A sent WM_KEYDOWN does not carry Shift, so it is set in the thread's keyboard state, where
    // the high bit means that the key is down.
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    // Put back before anything else is sent, or later keys on this thread would count as shifted.
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    // Going back from a, the first stop, wraps to the last one.
    EXPECT_EQ(w.Manager().GetFocus(), w.Find(L"row2"));
    // Escape closes the window.
    ::SendMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !::IsWindow(h); }));
}

TEST(DelegateSource, RunsInOrderStopsAtFirstFalseAndSurvivesRemovalWhileRunning)
{
    struct Recorder {
        std::vector<int>* order;
        int id;
        bool answer;
        CEventSource* source = nullptr;
        bool Handle(void*)
        {
            order->push_back(id);
            // Changes the list while the source is walking it; the delegates behind this one must
            // still get their turn.
            if (source) *source -= MakeDelegate(this, &Recorder::Handle); // removes itself while running
            return answer;
        }
    };
    std::vector<int> order;
    CEventSource source;
    Recorder r1{&order, 1, true}, r2{&order, 2, false}, r3{&order, 3, true};
    source += MakeDelegate(&r1, &Recorder::Handle);
    source += MakeDelegate(&r2, &Recorder::Handle);
    source += MakeDelegate(&r3, &Recorder::Handle);
    EXPECT_FALSE(source(nullptr));
    // r2 answers false, so r3 is never called.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    r1.source = &source;
    order.clear();
    EXPECT_FALSE(source(nullptr));
    // r1 took itself out during this run, yet r2 behind it was neither skipped nor called twice.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    source -= MakeDelegate(&r2, &Recorder::Handle);
    EXPECT_TRUE(source(nullptr));
    // r1 removed itself in the second run and r2 has just been removed, so only r3 is left.
    EXPECT_EQ(order, (std::vector<int>{3}));
    EXPECT_EQ(source.GetCount(), 1);
    CEventSource empty;
    // With nobody to object the answer is true, so an event with no delegates goes on to its
    // control.
    EXPECT_TRUE(empty(nullptr));
    EXPECT_FALSE(static_cast<bool>(empty));
}
