/*
 * Runs SMessageBoxEx for real and answers its boxes while the call blocks, then checks the return
 * code, the look, the size and the state of other windows. BoxAnswerer is created before the call:
 * its timer fires inside the box's own message loop, finds the box and runs the next Step on it.
 * Click, Key and Close post their input, so the box handles it after the step has returned. The
 * last test uses no BoxAnswerer and answers from a second thread instead.
 */
#include "MsgBox/SMessageBoxEx.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Step = std::function<void(HWND box)>;

// Answers boxes from the test's own thread while their modal loop runs: a thread timer finds
// the enabled box of this thread (an inner box disables the outer one) and runs the next step
// on it. A step may open another box; the timer keeps answering inside that box's loop.
class BoxAnswerer {
public:
    // Only one instance may exist at a time, because s_pCurrent is how Tick finds it. With no
    // window, SetTimer picks the timer id itself, and only its return value can stop the timer.
    explicit BoxAnswerer(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        s_pCurrent = this;
        m_nTimer = SetTimer(nullptr, 0, 30, &BoxAnswerer::Tick);
    }
    ~BoxAnswerer()
    {
        KillTimer(nullptr, m_nTimer);
        s_pCurrent = nullptr;
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Counts steps started, not finished: Tick advances the number before it calls the step.
    size_t StepsRun() const { return m_nNext; }

    // Static and given a thread id, so that AnswerFromThread can use it from outside the box's
    // thread; there is then no instance and no list of handled boxes.
    static HWND FindEnabledBox(DWORD thread)
    {
        HWND found = nullptr;
        EnumThreadWindows(thread, &BoxAnswerer::Match, reinterpret_cast<LPARAM>(&found));
        return found;
    }

private:
    static BOOL CALLBACK Match(HWND window, LPARAM found)
    {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (wcscmp(name, SMESSAGEBOX_CLASS) != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
        // An answered box can still be open at the next tick, since its answer was only posted.
        // Skipping it keeps the next step from landing on the wrong box.
        if (s_pCurrent && s_pCurrent->m_handled.count(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        BoxAnswerer* self = s_pCurrent;
        if (!self || self->m_nNext >= self->m_steps.size()) return;
        HWND box = FindEnabledBox(GetCurrentThreadId());
        if (!box) return;
        // Recorded before the step runs, and m_nNext is raised before the call too, because a step
        // that opens a box re-enters Tick from that box's loop. Otherwise the nested tick would
        // start the same step again.
        self->m_handled.insert(box);
        self->m_steps[self->m_nNext++](box);
    }

    static inline BoxAnswerer* s_pCurrent = nullptr;
    std::vector<Step> m_steps;
    std::set<HWND> m_handled;
    size_t m_nNext = 0;
    UINT_PTR m_nTimer = 0;
};

Step Click(int id)
{
    return [id](HWND box) { PostMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0); };
}

Step Key(WPARAM key)
{
    return [key](HWND box) {
        HWND focus = GetFocus();
        // Keys go to the focused control inside the box, as from a keyboard, or to the box when
        // focus is elsewhere. GetFocus sees only the calling thread, which fits here because Tick
        // runs on the box's thread.
        HWND target = focus && (focus == box || IsChild(box, focus)) ? focus : box;
        PostMessageW(target, WM_KEYDOWN, key, 0);
    };
}

Step Close()
{
    return [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); };
}

std::wstring Text(HWND window)
{
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT WorkArea()
{
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

Handles::unique_hwnd CreateTopLevel()
{
    return Handles::unique_hwnd(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                                                300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
}

} // namespace

TEST(SMessageBoxEx, EachAnswerGivesItsCode)
{
    struct Case { const char* name; UINT style; Step answer; int expected; };
    const Case cases[] = {
        {"question yes", SMB_QUESTION, Click(SMB_YES), SMB_YES},
        {"question no", SMB_QUESTION, Click(SMB_NO), SMB_NO},
        {"notice ok", SMB_NOTICE, Click(SMB_OK), SMB_OK},
        {"error ok", SMB_ERROR, Click(SMB_OK), SMB_OK},
        {"question closed", SMB_QUESTION, Close(), SMB_CLOSED},
        {"notice closed", SMB_NOTICE, Close(), SMB_CLOSED},
        {"question enter", SMB_QUESTION, Key(VK_RETURN), SMB_YES},
        {"question escape", SMB_QUESTION, Key(VK_ESCAPE), SMB_NO},
        {"notice escape", SMB_NOTICE, Key(VK_ESCAPE), SMB_OK},
        {"error enter", SMB_ERROR, Key(VK_RETURN), SMB_OK},
        {"destroyed from outside", SMB_QUESTION, [](HWND box) { DestroyWindow(box); }, SMB_CLOSED},
        {"foreign command ignored", SMB_QUESTION,
         [](HWND box) {
             // A question box has no OK button, so this command must change nothing; had it ended
             // the box, the result would be SMB_OK instead of the SMB_CLOSED from the close posted
             // after it.
             PostMessageW(box, WM_COMMAND, MAKEWPARAM(SMB_OK, BN_CLICKED), 0);
             PostMessageW(box, WM_CLOSE, 0, 0);
         },
         SMB_CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer answerer({c.answer});
        EXPECT_EQ(SMessageBoxEx(L"要继续吗？", c.style, nullptr, 1), c.expected);
        EXPECT_EQ(answerer.StepsRun(), 1u);
        // The window must be gone, not just hidden, once the call returns.
        EXPECT_EQ(FindWindowW(SMESSAGEBOX_CLASS, nullptr), nullptr);
    }
}

TEST(SMessageBoxEx, CaptionAndButtonsFollowTheStyle)
{
    struct Button { int id; const wchar_t* text; };
    struct Case { UINT style; const wchar_t* caption; std::vector<Button> buttons; std::vector<int> absent; };
    const Case cases[] = {
        {SMB_NOTICE, L"提示", {{SMB_OK, L"确定"}}, {SMB_YES, SMB_NO}},
        {SMB_ERROR, L"错误", {{SMB_OK, L"确定"}}, {SMB_YES, SMB_NO}},
        {SMB_QUESTION, L"确认", {{SMB_YES, L"是"}, {SMB_NO, L"否"}}, {SMB_OK}},
        {0x40, L"提示", {{SMB_OK, L"确定"}}, {SMB_YES, SMB_NO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        BoxAnswerer answerer({[&](HWND box) {
            EXPECT_EQ(Text(box), c.caption);
            for (const Button& b : c.buttons) {
                HWND button = GetDlgItem(box, b.id);
                ASSERT_NE(button, nullptr) << b.id;
                EXPECT_EQ(_wcsicmp(ClassOf(button).c_str(), L"Button"), 0);
                EXPECT_EQ(Text(button), b.text);
                EXPECT_TRUE(IsWindowVisible(button));
            }
            for (int id : c.absent) EXPECT_EQ(GetDlgItem(box, id), nullptr) << id;
            PostMessageW(box, WM_CLOSE, 0, 0);
        }});
        EXPECT_EQ(SMessageBoxEx(L"文本", c.style, nullptr, 1), SMB_CLOSED);
    }
}

TEST(SMessageBoxEx, PaintsTheBandAndTheWhiteBody)
{
    COLORREF band = 0, body = 0;
    BoxAnswerer answerer({[&](HWND box) {
        RECT client{};
        GetClientRect(box, &client);
        Handles::unique_window_dc screen(nullptr);
        Handles::unique_hdc memory(CreateCompatibleDC(screen.Get()));
        // Made from the screen DC because a fresh memory DC holds a one-pixel monochrome bitmap,
        // and a bitmap compatible with that would lose the colours.
        Handles::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
        {
            // The inner scope puts the old bitmap back before the new one is deleted; GDI does not
            // delete a bitmap that is still selected.
            Handles::select_object selected(memory.Get(), bitmap.Get());
            // Drawing into memory keeps the result free of windows that cover the box. Sent, not
            // posted, so the pixels are there for the next two lines.
            SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT);
            band = GetPixel(memory.Get(), client.right / 2, 10);
            body = GetPixel(memory.Get(), client.right - 5, client.bottom / 2);
        }
        PostMessageW(box, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(SMessageBoxEx(L"上传文件过大，请精简后再上传", SMB_ERROR, nullptr, 1), SMB_CLOSED);
    EXPECT_EQ(band, RGB(0x36, 0x91, 0xE4));
    EXPECT_EQ(body, RGB(0xFF, 0xFF, 0xFF));
}

TEST(SMessageBoxEx, DisablesItsOwnerOrTheThreadsWindowsWhileOpen)
{
    for (bool withOwner : {true, false}) {
        SCOPED_TRACE(withOwner);
        Handles::unique_hwnd window = CreateTopLevel();
        ASSERT_TRUE(window);
        HWND owner = window.Get();
        // The window has to be active first, or the last check, that activation returns to it,
        // would prove nothing.
        SetActiveWindow(owner);
        ASSERT_EQ(GetActiveWindow(), owner);
        bool disabled = false;
        bool boxActive = false;
        HWND boxOwner = nullptr;
        BoxAnswerer answerer({[&](HWND box) {
            disabled = !IsWindowEnabled(owner);
            boxOwner = GetWindow(box, GW_OWNER);
            boxActive = GetActiveWindow() == box;
            PostMessageW(GetDlgItem(box, SMB_OK), BM_CLICK, 0, 0);
        }});
        EXPECT_EQ(SMessageBoxEx(L"已下载", SMB_NOTICE, withOwner ? owner : nullptr, 1), SMB_OK);
        EXPECT_TRUE(disabled);
        // Without an owner the thread's window is disabled all the same, but the box stays
        // unowned.
        EXPECT_EQ(boxOwner, withOwner ? owner : nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_TRUE(boxActive);
        EXPECT_EQ(GetActiveWindow(), owner);
    }
}

TEST(SMessageBoxEx, SizesToItsTextAndKeepsLongTextsInsideTheWorkArea)
{
    const RECT work = WorkArea();
    std::wstring words;
    // Entries 19, 39 and so on end a line, so 5000 entries make 250 lines of 19 "word " and one
    // "line".
    for (int i = 0; i < 5000; ++i) words += (i % 20 == 19) ? L"line\n" : L"word ";
    struct Case { const char* name; std::wstring text; };
    const Case cases[] = {
        {"short", L"好"},
        {"a few lines", std::wstring(150, L'长')},
        {"100,000 Chinese characters", std::wstring(100000, L'长')},
        {"100,000 characters without a break", std::wstring(100000, L'x')},
        {"many short lines", words},
    };
    std::vector<RECT> boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{};
        BoxAnswerer answerer({[&](HWND box) {
            GetWindowRect(box, &r);
            PostMessageW(GetDlgItem(box, SMB_OK), BM_CLICK, 0, 0);
        }});
        EXPECT_EQ(SMessageBoxEx(c.text.c_str(), SMB_NOTICE, nullptr, 1), SMB_OK);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        EXPECT_GT(r.right - r.left, 150);
        boxes.push_back(r);
    }
    // Compares the first two cases, so their order in the table matters: 150 characters must need
    // a taller box than one.
    EXPECT_GT(boxes[1].bottom - boxes[1].top, boxes[0].bottom - boxes[0].top);
}

TEST(SMessageBoxEx, NestedBoxesReturnToEachCaller)
{
    int inner = -1;
    BoxAnswerer answerer({
        [&](HWND outer) {
            // Runs a second modal loop inside the timer callback. The next tick answers it with
            // the second step, and only then does this call return and the outer box get its
            // click.
            inner = SMessageBoxEx(L"inner", SMB_QUESTION, nullptr, 1);
            EXPECT_TRUE(IsWindowEnabled(outer));
            PostMessageW(GetDlgItem(outer, SMB_YES), BM_CLICK, 0, 0);
        },
        [](HWND innerBox) { PostMessageW(GetDlgItem(innerBox, SMB_NO), BM_CLICK, 0, 0); },
    });
    EXPECT_EQ(SMessageBoxEx(L"outer", SMB_QUESTION, nullptr, 1), SMB_YES);
    EXPECT_EQ(inner, SMB_NO);
    EXPECT_EQ(answerer.StepsRun(), 2u);
}

TEST(SMessageBoxEx, QuitInsideTheLoopEndsTheBoxAndReachesTheCaller)
{
    BoxAnswerer answerer({[](HWND) { PostQuitMessage(7); }});
    EXPECT_EQ(SMessageBoxEx(L"quit", SMB_NOTICE, nullptr, 1), SMB_CLOSED);
    MSG msg{};
    // Taken out of the queue so that the quit does not end the message loops of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

namespace {

struct RemoteAnswer {
    DWORD m_nThread;
    std::function<void(HWND)> m_answer;
    bool m_bFound = false;
};

// Sent messages from another thread are handled inside GetMessage, which would not return
// on its own afterwards: the box must still notice that it was answered.
DWORD WINAPI AnswerFromThread(LPVOID parameter)
{
    auto* remote = static_cast<RemoteAnswer*>(parameter);
    // 500 tries of 20 ms give about 10 seconds for the box to appear.
    for (int tries = 0; tries < 500; ++tries) {
        HWND box = BoxAnswerer::FindEnabledBox(remote->m_nThread);
        if (box) {
            remote->m_bFound = true;
            remote->m_answer(box);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

} // namespace

TEST(SMessageBoxEx, AnswersFromAnotherThread)
{
    struct Case { const char* name; std::function<void(HWND)> answer; int expected; };
    const Case cases[] = {
        {"sent close", [](HWND box) { SendMessageW(box, WM_CLOSE, 0, 0); }, SMB_CLOSED},
        {"posted click", [](HWND box) { PostMessageW(GetDlgItem(box, SMB_YES), BM_CLICK, 0, 0); }, SMB_YES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteAnswer remote{GetCurrentThreadId(), c.answer};
        Handles::unique_handle thread(CreateThread(nullptr, 0, AnswerFromThread, &remote, 0, nullptr));
        ASSERT_TRUE(thread);
        EXPECT_EQ(SMessageBoxEx(L"远程", SMB_QUESTION, nullptr, 1), c.expected);
        // remote lives in this stack frame, so the thread must be finished before it goes;
        // m_bFound is also read only after this wait.
        EXPECT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
        EXPECT_TRUE(remote.m_bFound);
    }
}
