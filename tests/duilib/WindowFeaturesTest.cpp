/*
 * Covers window-level behaviour that needs a live window: hit testing, native edit controls,
 * focus, tool tips, scaling, placement and the order of message handlers, with one test for the
 * string class in between. Most tests open a small skin through the fixture, act by window
 * messages or TestDriver clicks, and compare controls with what Windows itself reports. Posted
 * messages and notifications need the queue pumped before their effect can be read, while sent
 * messages act at once.
 */
#include "SkinWindow.h"

using namespace DuiLib;

TEST_F(SkinWindowTest, FramelessWindowHitTestsCaptionSizeBoxAndLimits)
{
    // The hidden restore button takes no room, so maxbtn covers 240 to 270 and closebtn 270 to 300
    // in the caption strip.
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200" caption="0,0,0,30" sizebox="4,4,4,4" mininfo="200,150" maxinfo="600,500">
        <VerticalLayout><HorizontalLayout height="30"><Control/><Button name="maxbtn" width="30"/><Button name="restorebtn" width="30" visible="false"/><Button name="closebtn" width="30"/></HorizontalLayout><Control/></VerticalLayout></Window>)");
    HWND h = w.GetHWND();
    RECT rcWnd, rcClient;
    ::GetWindowRect(h, &rcWnd);
    ::GetClientRect(h, &rcClient);
    EXPECT_EQ(rcClient.right, rcWnd.right - rcWnd.left) << "a skin with a caption draws its own frame";
    EXPECT_EQ(rcClient.bottom, rcWnd.bottom - rcWnd.top);
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
    auto hit = [&](int x, int y) {
        POINT pt = {x, y};
        ::ClientToScreen(h, &pt);
        return ::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    };
    // The sizing border is 4 wide: x 1 lies inside it on the left, and 298 on the right, where it
    // starts at 300 - 4 = 296. The border wins over the caption at 100,1. The point 255,15 lies in
    // the caption strip but on maxbtn, so it must count as client area for the button to get its
    // clicks.
    struct { int x, y; LRESULT code; } cases[] = {
        {100, 15, HTCAPTION}, {255, 15, HTCLIENT}, {100, 100, HTCLIENT}, {1, 100, HTLEFT},
        {298, 100, HTRIGHT}, {100, 1, HTTOP}, {100, 198, HTBOTTOM}, {1, 1, HTTOPLEFT}, {298, 198, HTBOTTOMRIGHT},
    };
    for (auto& c : cases) EXPECT_EQ(hit(c.x, c.y), c.code) << c.x << "," << c.y;
    // Starts zeroed, so the limits checked below can only come from the window's handler.
    MINMAXINFO mmi = {};
    ::SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 200);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 150);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 600);

    ASSERT_TRUE(TestDriver::Click(w.Find(L"maxbtn")));
    EXPECT_TRUE(::IsZoomed(h));
    // The two buttons trade places with the window state, so just one of them is on show.
    EXPECT_FALSE(w.Find(L"maxbtn")->IsVisible());
    EXPECT_TRUE(w.Find(L"restorebtn")->IsVisible());
    ASSERT_TRUE(TestDriver::Click(w.Find(L"restorebtn")));
    EXPECT_FALSE(::IsZoomed(h));
    EXPECT_TRUE(w.Find(L"maxbtn")->IsVisible());
    ASSERT_TRUE(TestDriver::Click(w.Find(L"closebtn")));
    // The close need not be complete when Click returns, so messages are pumped until the handle
    // dies.
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !::IsWindow(h); }));
}

TEST_F(SkinWindowTest, DefaultsFontsAndFixedHeightWithMinimum)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200">
        <Font name="Tahoma" size="10"/><Font name="Tahoma" size="30" bold="true"/>
        <Default name="Button" value="height=&quot;33&quot; textcolor=&quot;#FF010203&quot;"/>
        <VerticalLayout><Button name="d"/><Button name="own" height="10"/><Control name="page"/></VerticalLayout></Window>)");
    // The Default entry supplies the attributes of a Button that sets none itself; the value holds
    // a whole attribute list with its quotes escaped.
    EXPECT_EQ(w.Find(L"d")->GetFixedHeight(), 33);
    EXPECT_EQ(static_cast<CButtonUI*>(w.Find(L"d"))->GetTextColor(), 0xFF010203u);
    EXPECT_EQ(w.Find(L"own")->GetFixedHeight(), 10) << "own attributes come after the defaults";
    EXPECT_EQ(w.Manager().GetFontCount(), 2);
    // Fonts without an id are numbered from 0, so index 0 is the size 10 font and index 1 the bold
    // size 30 one.
    TFontInfo* f0 = w.Manager().GetFontInfo(0);
    TFontInfo* f1 = w.Manager().GetFontInfo(1);
    ASSERT_TRUE(f0 && f1);
    EXPECT_LT(f0->tm.tmHeight, f1->tm.tmHeight) << "fonts without ids take the order of appearance";
    EXPECT_TRUE(f1->bBold);

    CControlUI* page = w.Find(L"page");
    // With true as second argument the height becomes the minimum as well.
    page->SetFixedHeight(120, true);
    EXPECT_EQ(page->GetFixedHeight(), 120);
    EXPECT_EQ(page->GetMinHeight(), 120);
    page->SetFixedHeight(50);
    EXPECT_EQ(page->GetMinHeight(), 120) << "the one-argument form leaves the minimum alone";
}

TEST_F(SkinWindowTest, EditIsARealNativeEditThatTypesAndTabsOut)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200"><VerticalLayout>
        <Edit name="e" height="24" text="abc"/><Button name="b" height="30"/>
        <RichEdit name="r" height="60" readonly="true" text="line1"/></VerticalLayout></Window>)");
    auto* e = static_cast<CEditUI*>(w.Find(L"e"));
    // The edit is a child window of its own, so its state is checked through Windows and not just
    // through the control.
    HWND native = e->GetNativeWindow();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(::IsWindowVisible(native));
    RECT rc;
    ::GetWindowRect(native, &rc);
    ::MapWindowPoints(nullptr, w.GetHWND(), reinterpret_cast<POINT*>(&rc), 2);
    // After mapping both corners from screen to client coordinates, the native window must cover
    // the control's 24 pixel strip at the top.
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.bottom, 24);
    EXPECT_EQ(e->GetText(), L"abc");

    e->SetFocus();
    EXPECT_EQ(::GetFocus(), native);
    ::SendMessageW(native, EM_SETSEL, 3, 3);
    // The caret was set behind the third character, so the typed text is appended to abc. A
    // character outside ASCII shows that the native edit takes wide input.
    for (wchar_t ch : std::wstring(L"中x")) ::SendMessageW(native, WM_CHAR, ch, 0);
    EXPECT_EQ(e->GetText(), L"abc中x");
    EXPECT_TRUE(w.Saw(L"textchanged:e"));
    // Text set through the control has to reach the native window too, which is read back
    // directly.
    e->SetText(L"set");
    wchar_t buffer[16] = {};
    ::GetWindowTextW(native, buffer, 16);
    EXPECT_STREQ(buffer, L"set");

    // Tab typed into the native edit moves the focus to the next tab stop.
    ::PostMessageW(native, WM_KEYDOWN, VK_TAB, 0);
    // Tab was posted rather than sent because it is the message loop that turns it into a focus
    // change; the window procedure alone would not.
    TestDriver::PumpPending();
    EXPECT_EQ(w.Manager().GetFocus(), w.Find(L"b"));
    // The button has no window of its own, so the system focus returns to the skin window.
    EXPECT_EQ(::GetFocus(), w.GetHWND());

    auto* r = static_cast<CRichEditUI*>(w.Find(L"r"));
    ASSERT_NE(r->GetNativeWindow(), nullptr);
    EXPECT_NE(::GetWindowLongW(r->GetNativeWindow(), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(::GetWindowLongW(r->GetNativeWindow(), GWL_STYLE) & ES_MULTILINE, 0);
    // Read-only stops the user's typing, not text added by the program.
    r->AppendText(L"\r\nline2");
    EXPECT_EQ(r->GetText(), L"line1\r\nline2");
    // Hiding the control has to hide the native window as well, as it would otherwise stay on top
    // of the skin.
    e->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(native));
}

TEST_F(SkinWindowTest, AnOwnedPopupKeepsItsOwnKeys)
{
    // A modal box owned by a skinned window: its owner is not its parent, so Tab moves the
    // box's focus and leaves the owner's alone.
    const wchar_t* skin = LR"(<Window size="200,100"><VerticalLayout>
        <Button name="one" height="30"/><Button name="two" height="30"/></VerticalLayout></Window>)";
    SkinWindow& owner = OpenSkin(skin);
    SkinWindow box(skin);
    ASSERT_NE(box.Open(200, 100, owner.GetHWND()), nullptr);
    // Waits until the box has been initialised, so that the Tab meets a window ready for it.
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return box.SawType(L"windowinit"); }));
    ::PostMessageW(box.GetHWND(), WM_KEYDOWN, VK_TAB, 0);
    TestDriver::PumpPending();
    // The first Tab lands on the first tab stop, and the owner, which uses the same skin, still
    // has no focus.
    EXPECT_EQ(box.Manager().GetFocus(), box.Find(L"one"));
    EXPECT_EQ(owner.Manager().GetFocus(), nullptr);
    ::DestroyWindow(box.GetHWND());
    TestDriver::PumpPending();
}

TEST_F(SkinWindowTest, TheFocusMarkShowsAfterAKeyAndGoesWithAClick)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="200,100" bkcolor="#FFFFFFFF"><VerticalLayout>
        <Button name="one" height="40" bkcolor="#FFFFFFFF"/><Button name="two" height="40" bkcolor="#FFFFFFFF"/>
        </VerticalLayout></Window>)");
    // The buttons are white and carry no text, so a pixel of another colour inside one can only be
    // the focus mark. It renders anew on each call and therefore sees the current state.
    auto marked = [&](LPCTSTR name) {
        return TestDriver::Render(w.GetHWND()).CountNot(w.Find(name)->GetPos(), 0xFFFFFF) > 0;
    };
    ASSERT_TRUE(TestDriver::Click(w.Find(L"one")));
    TestDriver::PumpPending();
    ASSERT_EQ(w.Manager().GetFocus(), w.Find(L"one"));
    EXPECT_FALSE(marked(L"one")) << "a click focuses without a mark";
    ::PostMessageW(w.GetHWND(), WM_KEYDOWN, VK_TAB, 0);
    TestDriver::PumpPending();
    ASSERT_EQ(w.Manager().GetFocus(), w.Find(L"two"));
    EXPECT_TRUE(marked(L"two")) << "the keyboard user sees where the focus went";
    ASSERT_TRUE(TestDriver::Click(w.Find(L"one")));
    TestDriver::PumpPending();
    // The click moves the focus back and also drops the mark that the Tab had switched on.
    EXPECT_FALSE(marked(L"one"));
}

TEST_F(SkinWindowTest, EditScrolledOutOfItsContainerIsHidden)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200"><VerticalLayout>
        <VerticalLayout name="box" height="60" vscrollbar="true">
          <Edit name="e" height="24"/><Control height="200"/>
        </VerticalLayout><Control/></VerticalLayout></Window>)");
    // The content is 24 + 200 = 224 high in a box of 60, so the scroll position 100 used below is
    // within range.
    auto* box = static_cast<CContainerUI*>(w.Find(L"box"));
    HWND native = static_cast<CEditUI*>(w.Find(L"e"))->GetNativeWindow();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(::IsWindowVisible(native));
    // The edit moves to -100 up to -76, wholly above the box. The skin's clipping does not apply
    // to a child window, so it must be hidden.
    box->SetScrollPos(SIZE{0, 100});
    EXPECT_FALSE(::IsWindowVisible(native));
    box->SetScrollPos(SIZE{0, 0});
    EXPECT_TRUE(::IsWindowVisible(native));
}

TEST_F(SkinWindowTest, ActiveXHostReportsOnceAfterWindowInit)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200"><VerticalLayout><ActiveX name="Cell5" clsid="{00000000-0000-0000-0000-000000000000}"/></VerticalLayout></Window>)");
    // The report comes through the message queue, so it is awaited instead of expected straight
    // after opening.
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return w.Saw(L"showactivex:Cell5"); }));
    TestDriver::Render(w.GetHWND());
    ::SetWindowPos(w.GetHWND(), nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER);
    // A second render after the resize gives the host another occasion to report, which the count
    // below must not show.
    TestDriver::Render(w.GetHWND());
    TestDriver::PumpPending();
    auto first = std::find(w.notifications.begin(), w.notifications.end(), L"showactivex:Cell5");
    // Matches by prefix, so whatever follows the type in the recorded text does not matter.
    auto init = std::find_if(w.notifications.begin(), w.notifications.end(),
                             [](const std::wstring& n) { return n.rfind(L"windowinit", 0) == 0; });
    // An iterator comparison works as an order check because notifications are appended as they
    // arrive.
    EXPECT_LT(init, first) << "the host reported before the window was initialised";
    EXPECT_EQ(std::count(w.notifications.begin(), w.notifications.end(), L"showactivex:Cell5"), 1);
    EXPECT_TRUE(static_cast<CActiveXUI*>(w.Find(L"Cell5"))->IsCreated());
}

TEST(WindowPlacement, CenterWindowUsesTheOwnerOrTheWorkArea)
{
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    SkinWindow owner(L"<Window><Control/></Window>");
    // Gives the owner a known place, 100,100 with size 400 by 300, for the sums below.
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 100, 100, 400, 300), nullptr);
    SkinWindow child(L"<Window><Control/></Window>");
    ASSERT_NE(child.Create(owner.GetHWND(), L"child", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
    child.CenterWindow();
    RECT rc;
    ::GetWindowRect(child.GetHWND(), &rc);
    // Centred over the owner: 100 + (400 - 200) / 2 = 200 across and 100 + (300 - 100) / 2 = 200
    // down.
    EXPECT_EQ(rc.left, 200);
    EXPECT_EQ(rc.top, 200);
    owner.CenterWindow();
    ::GetWindowRect(owner.GetHWND(), &rc);
    // Windows requires the structure's size to be set before the call.
    MONITORINFO mi = {sizeof(mi)};
    ::GetMonitorInfoW(::MonitorFromWindow(owner.GetHWND(), MONITOR_DEFAULTTONEAREST), &mi);
    // Without an owner the window is centred in the work area of its monitor, which leaves out the
    // taskbar; 200 is half its width.
    EXPECT_EQ(rc.left, (mi.rcWork.left + mi.rcWork.right) / 2 - 200);
    ::DestroyWindow(child.GetHWND());
    ::DestroyWindow(owner.GetHWND());
}

TEST(DuiString, BehavesAsTheLibrarysWideString)
{
    CDuiString s;
    EXPECT_TRUE(s.IsEmpty());
    s.Format(L"%s-%d-%ls", L"ab", 42, L"cd");
    EXPECT_EQ(s, L"ab-42-cd");
    s.Format(L"%d%%", 5);
    EXPECT_EQ(s, L"5%");
    CDuiString big;
    // The result is far longer than a small fixed buffer, so Format has to size its storage by the
    // text.
    big.Format(L"%s", std::wstring(5000, L'z').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
    // The last field tells whether the two must compare equal without regard to case. A null
    // argument counts as an empty string.
    struct { LPCTSTR a; LPCTSTR b; bool noCase; } cmp[] = {{L"ListUI", L"listui", true}, {L"ListUI", L"List", false}, {L"", nullptr, true}};
    for (auto& c : cmp) EXPECT_EQ(CDuiString(c.a).CompareNoCase(c.b) == 0, c.noCase) << c.a;
    CDuiString path = CDuiString(L"C:\\a") + L"\\" + CDuiString(L"b.xml");
    EXPECT_EQ(path, L"C:\\a\\b.xml");
    // The search finds the second backslash, at index 4, so Mid(5) gives the file name.
    EXPECT_EQ(path.ReverseFind(L'\\'), 4);
    EXPECT_EQ(path.Mid(5), L"b.xml");
    EXPECT_EQ(path.Left(2), L"C:");
    EXPECT_EQ(path.Right(3), L"xml");
    // Positions beyond the end give an empty string or a zero character instead of failing.
    EXPECT_EQ(path.Mid(50), L"");
    EXPECT_EQ(path.GetAt(99), L'\0');
    CDuiString rep(L"a-b-c");
    // Returns the number of replacements. The new text contains the old one, so inserted text must
    // not be searched again, or this would not end.
    EXPECT_EQ(rep.Replace(L"-", L"--"), 2);
    EXPECT_EQ(rep, L"a--b--c");
    CDuiString fromNull(static_cast<LPCTSTR>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_EQ(L"x" + CDuiString(L"y"), L"xy");
    EXPECT_TRUE(CDuiString(L"abc") == L"abc");
    EXPECT_TRUE(CDuiString(L"abc") != L"abd");
}

TEST_F(SkinWindowTest, HighDpiScalesSkinLengths)
{
    // Inset, child padding, own padding and fixed sizes all appear here, so each kind of length is
    // scaled at least once.
    SkinWindow& w = OpenSkin(LR"(<Window size="400,300"><VerticalLayout inset="5,5,5,5" childpadding="4">
        <Control name="a" height="40" padding="10,0,0,0"/><Control name="b" width="50" height="20"/></VerticalLayout></Window>)");
    // At 144 the factor is 1.5: the inset 5 becomes 7.5 and rounds to 8, the padding 10 becomes
    // 15, so a starts at 23. Its height of 60 ends at 68, the gap of 6 puts b at 74, and b's 75 by
    // 30 ends at 83 and 104. Lengths are rounded one by one, before they are added.
    struct { int dpi; RECT a; RECT b; } cases[] = {
        {96, {15, 5, 395, 45}, {5, 49, 55, 69}},
        {192, {30, 10, 390, 90}, {10, 98, 110, 138}},
        {144, {23, 8, 392, 68}, {8, 74, 83, 104}}, // halves round up
    };
    for (auto& c : cases) {
        // The window keeps its size of 400 by 300; only lengths from the skin grow, and the render
        // applies them to the layout.
        w.Manager().SetDPI(c.dpi);
        TestDriver::Render(w.GetHWND());
        RECT a = w.Find(L"a")->GetPos(), b = w.Find(L"b")->GetPos();
        EXPECT_TRUE(::EqualRect(&a, &c.a)) << c.dpi << ": a " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
        EXPECT_TRUE(::EqualRect(&b, &c.b)) << c.dpi << ": b " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    }
    EXPECT_EQ(w.Find(L"a")->GetFixedHeight(), 40) << "the skin value itself is not changed";
}

TEST_F(SkinWindowTest, HoverShowsTheControlsToolTip)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,200"><VerticalLayout>
        <Button name="tip" height="40" tooltip="Opens the file"/><Control name="none" height="40"/></VerticalLayout></Window>)");
    // Asks the tool tip window for its text, so the test need not wait for the tip to pop up. A
    // missing window gives a marker that differs from an empty text.
    auto tipText = [&]() -> std::wstring {
        HWND tt = w.Manager().GetTooltipWindow();
        if (!tt) return L"<none>";
        wchar_t buffer[64] = {};
        TOOLINFOW ti = {};
        // This size leaves out the field added last to the structure, so older common controls
        // accept it too.
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = w.GetHWND();
        // Window and id together name the tool, so both must match what the paint manager
        // registered.
        ti.uId = 1;
        ti.lpszText = buffer;
        ::SendMessageW(tt, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
        return buffer;
    };
    EXPECT_EQ(tipText(), L"<none>") << "no tool tip window before one is needed";
    ::SendMessageW(w.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(tipText(), L"Opens the file");
    ::SendMessageW(w.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 60));
    // The pointer is now over the control without a tip: the tool tip window remains, but its text
    // is emptied.
    EXPECT_EQ(tipText(), L"");
}

namespace {

// Answers WM_USER + 7 itself and lets everything else through in the documented order;
// for those it leaves the handled flag as it got it.
class CustomWindow : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    // Counts both kinds of message that the handler looks at, the private one and timers.
    int custom = 0;
protected:
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) override
    {
        if (uMsg == WM_USER + 7) {
            ++custom;
            bHandled = TRUE;
            return 77;
        }
        if (uMsg == WM_TIMER) ++custom; // seen before the paint manager turns it into events
        return 0;
    }
};

} // namespace

TEST(WindowMessages, CustomHandlerComesBeforeThePaintManager)
{
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    // Not opened through the fixture, since the test needs the derived window; it therefore sets
    // the instance and destroys the window itself.
    CustomWindow w(L"<Window size=\"100,100\"><Button name=\"b\"/></Window>");
    ASSERT_NE(w.Open(100, 100), nullptr);
    // The answer 77 comes back unchanged, so a handled message goes no further.
    EXPECT_EQ(::SendMessageW(w.GetHWND(), WM_USER + 7, 0, 0), 77);
    EXPECT_EQ(w.custom, 1);
    bool timerSeen = false;
    // Turns a member function into an event listener and reports through the pointer it was given.
    // Returning true lets the control handle the event as well.
    struct Probe {
        bool* seen;
        bool Handle(void* p) { if (static_cast<TEventUI*>(p)->Type == UIEVENT_TIMER) *seen = true; return true; }
    } probe{&timerSeen};
    // The delegate refers to probe by address, so probe has to live as long as events can arrive.
    w.Find(L"b")->OnEvent += MakeDelegate(&probe, &Probe::Handle);
    w.Manager().SetTimer(w.Find(L"b"), 1, 10);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return timerSeen; }));
    // One count is from the private message, so at least one more must be a WM_TIMER that passed
    // the custom handler and still reached the button.
    EXPECT_GE(w.custom, 2);
    ::DestroyWindow(w.GetHWND());
}
