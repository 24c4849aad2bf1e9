/*
 * Drives the windows of this process from inside a test: it pumps messages, finds and clicks
 * DuiLib controls, answers modal windows and captures pixels. An answer is a predicate with an
 * action, queued before the window opens. A thread timer ticks in whichever message loop is
 * running and offers the open windows to the front answer only, so modal windows are answered in
 * queue order. Queue, timer and timeout flag are globals that outlive a test, and CancelAnswers
 * resets them. A gtest listener consults the same queue to tell expected windows from stray ones.
 */
#include "TopDownDib.h"
#include "TestDriver.h"
#include <UniqueHandle.h>
#include <dlgs.h>
#include "MsgBox/SMessageBoxEx.h"
#include "ModalSteps.h"
#include "WindowWatch.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <memory>
#include <set>

using namespace DuiLib;

namespace TestDriver {

namespace {

struct TAnswer {
    WindowPredicate pred;
    WindowAction action;
    // Tick count fixed when the answer is queued, so time spent waiting behind other answers
    // counts too.
    DWORD deadline;
};

std::deque<TAnswer> g_answers;
UINT_PTR g_answerTimer = 0;
// Stays set once an answer has expired, so AllAnswered keeps failing although the queue is empty,
// until CancelAnswers clears it.
bool g_answerTimedOut = false;
// Windows an answer was given to: the test goes on acting on them from inside the answer.
std::set<HWND> g_answered;

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    // EnumWindows reports windows of every process; only our own are kept.
    if (pid == ::GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

void StopTimerIfIdle()
{
    if (g_answers.empty() && g_answerTimer) {
        ::KillTimer(nullptr, g_answerTimer);
        g_answerTimer = 0;
    }
}

void CALLBACK AnswerTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_answers.empty()) return;
    TAnswer& next = g_answers.front();
    // The signed difference survives the wrap of the tick count: at 0xFFFFFFF0 with a deadline of
    // 0x10 it is -32, so the answer is not yet due.
    if (static_cast<LONG>(::GetTickCount() - next.deadline) > 0) {
        g_answerTimedOut = true;
        g_answers.pop_front();
        StopTimerIfIdle();
        return;
    }
    for (HWND h : TopLevelWindows()) {
        // Owners of a running modal window are disabled, so this finds the innermost one.
        if (!::IsWindowVisible(h) || !::IsWindowEnabled(h) || !next.pred(h)) continue;
        // Moved out because the pop destroys the element that next refers to.
        TAnswer answer = std::move(next);
        g_answers.pop_front();
        // Noted before the action runs, since the answer has left the queue and the watch would
        // otherwise take the window for a stray one.
        g_answered.insert(h);
        // Done before the action too: if the action queues another answer, AnswerNextWindow sees
        // no timer and starts a new one.
        StopTimerIfIdle();
        // Taken off the queue first: the action may open a modal window whose loop ticks
        // this timer again for the next answer.
        answer.action(h);
        return;
    }
}

struct TButtonSearch {
    LPCTSTR text;
    HWND found;
};

BOOL CALLBACK FindButtonByText(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<TButtonSearch*>(lParam);
    wchar_t cls[32] = {}, text[256] = {};
    ::GetClassNameW(hWnd, cls, 32);
    ::GetWindowTextW(hWnd, text, 256);
    // The caption must match exactly, including case and any "&" that marks a mnemonic.
    if (_wcsicmp(cls, L"Button") == 0 && wcscmp(text, s->text) == 0) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

HWND ButtonWithText(HWND hWnd, LPCTSTR text)
{
    TButtonSearch s{text, nullptr};
    ::EnumChildWindows(hWnd, FindButtonByText, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

void Dispatch(MSG& msg)
{
    // DuiLib sees the message first; the normal dispatch runs only when it did not consume it.
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// A window is expected while a queued answer would take it, after an answer was given to
// it, and while the test steps through modal windows itself.
bool IsAnsweredOrAwaited(HWND hWnd)
{
    if (ModalSteps::AnyRunning() || g_answered.count(hWnd) != 0) return true;
    for (const TAnswer& answer : g_answers)
        if (answer.pred(hWnd)) return true;
    return false;
}

std::string Utf8(const std::wstring& text)
{
    // The length is passed explicitly, so no terminator is counted; empty text gives 0 and skips
    // the second call.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

// Every test of a suite that links the driver runs under a watch: a window that waits for an
// answer the test does not give fails the test within seconds and is closed, instead of
// holding the suite until its time limit.
class UnexpectedWindowListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        g_answered.clear();
        m_watch = std::make_unique<WindowWatch>([](HWND, const std::wstring& description) {
            ADD_FAILURE() << "a window nobody expected was open and has been closed: " << Utf8(description);
        });
        m_watch->Expect(IsAnsweredOrAwaited);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        // The watch ends before the set it consults is emptied.
        m_watch.reset();
        g_answered.clear();
    }

    std::unique_ptr<WindowWatch> m_watch;
};

// Runs during static initialisation, so a suite needs no call of its own to get the watch.
[[maybe_unused]] const bool g_bWatching = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedWindowListener); // owned by gtest
    return true;
}();

} // namespace

bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    // Each round sleeps until input arrives, but for 20 ms at most, so a condition that changes
    // without a message is noticed too. The predicate is tested at least once even with a timeout
    // of 0.
    for (;;) {
        PumpPending();
        if (pred()) return true;
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs) return pred();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 20), QS_ALLINPUT);
    }
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Posted again so that the loop outside this one also ends. Going on here would fetch the
        // same message over and over.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindWindowWithControl(LPCTSTR name)
{
    for (HWND h : TopLevelWindows())
        if (::IsWindowVisible(h) && FindControl(h, name)) return h;
    return nullptr;
}

CControlUI* FindControl(HWND hWnd, LPCTSTR name)
{
    CPaintManagerUI* manager = CPaintManagerUI::FromHWND(hWnd);
    return manager ? manager->FindControl(name) : nullptr;
}

CControlUI* FindControl(LPCTSTR name)
{
    // Hidden windows are searched too, unlike in FindWindowWithControl; the first match in
    // enumeration order wins.
    for (HWND h : TopLevelWindows())
        if (CControlUI* c = FindControl(h, name)) return c;
    return nullptr;
}

CContainerUI* RowActions(CControlUI* pRow)
{
    // A null row, a row that is no container and a row without columns all give null, and so does
    // a last column that is no container itself.
    auto* pColumns = pRow ? static_cast<CContainerUI*>(pRow->GetInterface(L"Container")) : nullptr;
    if (pColumns == nullptr || pColumns->GetCount() == 0) return nullptr;
    return static_cast<CContainerUI*>(pColumns->GetItemAt(pColumns->GetCount() - 1)->GetInterface(L"Container"));
}

bool ClickAt(HWND hWnd, POINT pt)
{
    // A click is a drag that ends where it began; Drag then leaves out the move with the button
    // held.
    return Drag(hWnd, pt, pt);
}

bool Drag(HWND hWnd, POINT from, POINT to)
{
    // The messages are sent, so handlers finish before the next step. If one opens a modal window,
    // this call blocks until it closes, so its answer must be queued beforehand. Points are client
    // coordinates.
    if (!::IsWindow(hWnd)) return false;
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    if (to.x != from.x || to.y != from.y) ::SendMessageW(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    // The button-down handler may have destroyed the window.
    if (::IsWindow(hWnd)) ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    PumpPending();
    return true;
}

bool Click(CControlUI* pControl)
{
    if (!pControl || !pControl->IsVisible() || !pControl->GetManager()) return false;
    // Window and position are read before the click, because its handler may delete the control.
    HWND hWnd = pControl->GetManager()->GetPaintWindow();
    RECT rc = pControl->GetPos();
    // A control that has not been laid out has no area to hit. Otherwise the centre is used: 10 to
    // 50 gives 30.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
    return ClickAt(hWnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

bool Click(HWND hWnd, LPCTSTR name)
{
    return Click(FindControl(hWnd, name));
}

bool Click(LPCTSTR name)
{
    return Click(FindControl(name));
}

void AnswerNextWindow(WindowPredicate pred, WindowAction action, DWORD timeoutMs)
{
    g_answers.push_back({std::move(pred), std::move(action), ::GetTickCount() + timeoutMs});
    // One timer serves the whole queue; it is started for the first answer and stopped when none
    // is left.
    if (!g_answerTimer) g_answerTimer = ::SetTimer(nullptr, 0, 30, AnswerTick);
}

bool AllAnswered() { return g_answers.empty() && !g_answerTimedOut; }

void ExpectOwnedModal(HWND hOwner, WindowPredicate pred, WindowAction action, const std::function<bool()>& open)
{
    bool bSeen = false, bOwnerEnabled = true;
    // The action captures locals of this function by reference, so the answer must not stay queued
    // after the return; both failure paths cancel it, along with any other answers still waiting.
    AnswerNextWindow(std::move(pred), [&](HWND hModal) {
        bSeen = true;
        // Read while the modal window is up, since the owner is enabled again by the time open
        // returns.
        bOwnerEnabled = ::IsWindowEnabled(hOwner) != FALSE;
        EXPECT_EQ(::GetWindow(hModal, GW_OWNER), hOwner);
        action(hModal);
    });
    if (!open()) {
        CancelAnswers();
        ADD_FAILURE() << "nothing opened the window";
        return;
    }
    // Covers an open that only posts its request and returns before the window exists.
    PumpUntil([] { return PendingAnswers() == 0; });
    // An empty queue is not enough, as an expired answer leaves it too.
    if (!AllAnswered()) {
        // The answer would outlive what it notes into.
        CancelAnswers();
        ADD_FAILURE() << "the window did not come up";
        return;
    }
    EXPECT_TRUE(bSeen);
    EXPECT_FALSE(bOwnerEnabled);
    EXPECT_TRUE(::IsWindowEnabled(hOwner));
}
int PendingAnswers() { return static_cast<int>(g_answers.size()); }

void CancelAnswers()
{
    g_answers.clear();
    g_answerTimedOut = false;
    StopTimerIfIdle();
}

WindowPredicate HasControl(LPCTSTR name)
{
    // The name is copied into the predicate, which runs later, when the caller's buffer may be
    // gone.
    CDuiString n(name);
    return [n](HWND h) { return FindControl(h, n) != nullptr; };
}

WindowPredicate IsSystemDialog()
{
    return [](HWND h) {
        wchar_t cls[16] = {};
        ::GetClassNameW(h, cls, 16);
        return wcscmp(cls, L"#32770") == 0;
    };
}

WindowPredicate HasButtonText(LPCTSTR text)
{
    CDuiString t(text);
    return [t](HWND h) { return ButtonWithText(h, t) != nullptr; };
}

WindowAction ClickControl(LPCTSTR name)
{
    CDuiString n(name);
    // This click is sent, so the control's handler runs inside the action and a modal window it
    // opens needs the next queued answer.
    return [n](HWND h) { Click(h, n); };
}

WindowAction PressButton(int id)
{
    // Posted, so the action returns before the dialog handles the command. The id is the low word
    // and BN_CLICKED the high one.
    return [id](HWND h) { ::PostMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, id))); };
}

WindowAction PressButtonWithText(LPCTSTR text)
{
    CDuiString t(text);
    return [t](HWND h) {
        HWND b = ButtonWithText(h, t);
        if (b) ::PostMessageW(h, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(b), BN_CLICKED), reinterpret_cast<LPARAM>(b));
    };
}

WindowAction CloseWindow()
{
    return [](HWND h) { ::PostMessageW(h, WM_CLOSE, 0, 0); };
}

WindowPredicate IsMessageBox()
{
    return [](HWND h) {
        wchar_t cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        return wcscmp(cls, SMESSAGEBOX_CLASS) == 0;
    };
}

std::wstring MessageBoxText(HWND hBox)
{
    // The property holds a pointer to the text, which is copied at once; a window without it gives
    // an empty string.
    const auto* text = static_cast<const wchar_t*>(::GetPropW(hBox, SMESSAGEBOX_TEXT_PROP));
    return text ? text : L"";
}

WindowAction AnswerMessageBox(int result, std::vector<std::wstring>* pSeen)
{
    return [result, pSeen](HWND h) {
        // Taken before the press, while the box still exists. The vector must outlive the queued
        // answer.
        if (pSeen) pSeen->push_back(MessageBoxText(h));
        // The wanted result doubles as the button's control id; if the box has no such button,
        // nothing is pressed.
        if (HWND button = ::GetDlgItem(h, result)) ::PostMessageW(button, BM_CLICK, 0, 0);
    };
}

namespace {

// The file-name field: the explorer dialog's edit combo box (cmb13) or the plain edit (edt1)
// of the older dialogs; the edit inside the combo box takes the typing.
HWND FileNameField(HWND hDialog)
{
    if (HWND combo = ::GetDlgItem(hDialog, cmb13)) {
        if (HWND edit = ::FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
        return combo;
    }
    return ::GetDlgItem(hDialog, edt1);
}

} // namespace

WindowPredicate IsFileDialog()
{
    // The class alone also fits other system dialogs; the name field narrows it down.
    return [](HWND h) { return IsSystemDialog()(h) && FileNameField(h) != nullptr; };
}

HWND FindFileDialog()
{
    const WindowPredicate isFileDialog = IsFileDialog();
    for (HWND h : TopLevelWindows())
        if (::IsWindowVisible(h) && isFileDialog(h)) return h;
    return nullptr;
}

std::wstring FileDialogName(HWND hDialog)
{
    HWND field = FileNameField(hDialog);
    if (!field) return std::wstring();
    const int length = ::GetWindowTextLengthW(field);
    // One extra place for the terminator, then cut to what was copied: "a.txt" needs 6 and ends up
    // with 5.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(field, &text[0], length + 1)));
    return text;
}

bool TypeFileNameAndOpen(HWND hDialog, const std::wstring& path)
{
    HWND field = FileNameField(hDialog);
    // The text is set synchronously, so it is in place when the posted OK is handled. True means
    // that OK was posted, not that the dialog accepted the path.
    if (!field) return false;
    ::SetWindowTextW(field, path.c_str());
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, IDOK)));
    return true;
}

WindowAction ChooseFile(const std::wstring& path)
{
    return [path](HWND h) { (void)TypeFileNameAndOpen(h, path); };
}

WindowAction CancelFileDialog()
{
    return PressButton(IDCANCEL);
}

CRenderedImage Render(HWND hWnd)
{
    RECT rc = {};
    // A window that is gone or has no client area gives an empty image, which callers can test
    // with IsEmpty.
    if (!::IsWindow(hWnd) || !::GetClientRect(hWnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return {};
    int cx = rc.right, cy = rc.bottom;
    void* bits = nullptr;
    Handles::unique_hbitmap dib = Handles::CreateTopDownDib(cx, cy, &bits);
    if (!dib || !bits) return {};
    Handles::unique_hdc dc(::CreateCompatibleDC(nullptr));
    {
        // The block puts the old bitmap back before the pixels are read, and the flush makes GDI
        // finish its batched drawing first.
        Handles::select_object sel(dc.Get(), dib.Get());
        ::SendMessageW(hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
        ::GdiFlush();
    }
    const DWORD* p = static_cast<const DWORD*>(bits);
    // The pixels are copied because the bits belong to the bitmap, which is freed on return.
    return CRenderedImage(cx, cy, std::vector<DWORD>(p, p + static_cast<size_t>(cx) * cy));
}

} // namespace TestDriver
