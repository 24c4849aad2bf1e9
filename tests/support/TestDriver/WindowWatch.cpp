#include "WindowWatch.h"
#include "DuiLib/UIlib.h"
#include "MsgBox/SMessageBoxEx.h"
#include "window/WindowClasses.h"
#include <cwchar>

namespace TestDriver {

namespace {

constexpr UINT kTickMs = 100;
// A reported window that ignores one way of closing gets the next one after this long.
constexpr DWORD kCloseStepMs = 1000;
constexpr size_t kMaxText = 400;

std::wstring ClassOf(HWND hWnd)
{
    wchar_t name[128] = {};
    ::GetClassNameW(hWnd, name, 128);
    return name;
}

// Never sends a message, so a window whose thread is busy cannot block the watch.
std::wstring CaptionOf(HWND hWnd)
{
    wchar_t text[256] = {};
    ::InternalGetWindowText(hWnd, text, 256);
    return text;
}

void AppendText(std::wstring& all, const std::wstring& text)
{
    if (text.empty() || all.size() >= kMaxText) return;
    if (!all.empty()) all += L" | ";
    all += text;
}

void AppendControlTexts(DuiLib::CControlUI* pControl, std::wstring& all)
{
    if (pControl == nullptr || !pControl->IsVisible()) return;
    AppendText(all, pControl->GetText().GetData());
    auto* pContainer = static_cast<DuiLib::CContainerUI*>(pControl->GetInterface(L"Container"));
    if (pContainer == nullptr) return;
    for (int i = 0; i < pContainer->GetCount(); ++i) AppendControlTexts(pContainer->GetItemAt(i), all);
}

BOOL CALLBACK AppendChildText(HWND hChild, LPARAM lParam)
{
    const std::wstring cls = ClassOf(hChild);
    if (!::IsWindowVisible(hChild) || (_wcsicmp(cls.c_str(), L"Static") != 0 && _wcsicmp(cls.c_str(), L"Edit") != 0))
        return TRUE;
    wchar_t text[512] = {};
    DWORD_PTR got = 0;
    // An edit keeps its text to itself, so it has to be asked; a short wait at most.
    if (::SendMessageTimeoutW(hChild, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 200, &got))
        AppendText(*reinterpret_cast<std::wstring*>(lParam), text);
    return TRUE;
}

std::wstring TextOf(HWND hWnd)
{
    if (ClassOf(hWnd) == SMESSAGEBOX_CLASS) {
        const auto* text = static_cast<const wchar_t*>(::GetPropW(hWnd, SMESSAGEBOX_TEXT_PROP));
        return text ? text : L"";
    }
    std::wstring all;
    // Controls are only touched on their own thread.
    DuiLib::CPaintManagerUI* pManager =
        ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId() ? DuiLib::CPaintManagerUI::FromHWND(hWnd) : nullptr;
    if (pManager != nullptr) AppendControlTexts(pManager->GetRoot(), all);
    else ::EnumChildWindows(hWnd, AppendChildText, reinterpret_cast<LPARAM>(&all));
    if (all.size() > kMaxText) all.resize(kMaxText);
    return all;
}

bool IsProgressWindow(HWND hWnd)
{
    return ClassOf(hWnd) == kProgressWindowClass;
}

// The plug-in's file box runs modally without an owner, so only its class tells it.
constexpr const wchar_t* kFileBoxClass = kFileMessageBoxClass;

} // namespace

std::wstring DescribeWindow(HWND hWnd)
{
    return L"class \"" + ClassOf(hWnd) + L"\", caption \"" + CaptionOf(hWnd) + L"\", text \"" + TextOf(hWnd) + L"\"";
}

bool IsAskingWindow(HWND hWnd)
{
    if (!::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd)) return false;
    const std::wstring cls = ClassOf(hWnd);
    if (cls == L"#32770" || cls == SMESSAGEBOX_CLASS || cls == kFileBoxClass) return true;
    HWND hOwner = ::GetWindow(hWnd, GW_OWNER);
    return hOwner != nullptr && !::IsWindowEnabled(hOwner);
}

WindowWatch::WindowWatch(Report report, DWORD graceMs) : m_report(std::move(report)), m_nGraceMs(graceMs)
{
    m_expected.push_back(IsProgressWindow);
    m_nTimer = ::SetTimer(nullptr, 0, kTickMs, &WindowWatch::Tick);
    Running()[m_nTimer] = this;
}

WindowWatch::~WindowWatch()
{
    ::KillTimer(nullptr, m_nTimer);
    Running().erase(m_nTimer);
}

void WindowWatch::Expect(WindowPredicate pred)
{
    m_expected.push_back(std::move(pred));
}

std::map<UINT_PTR, WindowWatch*>& WindowWatch::Running()
{
    static std::map<UINT_PTR, WindowWatch*> s_running;
    return s_running;
}

void CALLBACK WindowWatch::Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = Running().find(id);
    if (it == Running().end()) return;
    WindowWatch* self = it->second;
    // A predicate or a report may pump messages, in which this timer ticks again.
    if (self->m_bInCheck) return;
    self->m_bInCheck = true;
    self->Check();
    self->m_bInCheck = false;
}

bool WindowWatch::IsExpected(HWND hWnd) const
{
    for (const WindowPredicate& pred : m_expected)
        if (pred(hWnd)) return true;
    return false;
}

namespace {

BOOL CALLBACK CollectOurs(HWND hWnd, LPARAM lParam)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (pid == ::GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

} // namespace

void WindowWatch::Check()
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectOurs, reinterpret_cast<LPARAM>(&windows));
    const DWORD now = ::GetTickCount();
    std::map<HWND, CSeen> still;
    for (HWND hWnd : windows) {
        if (!IsAskingWindow(hWnd)) continue;
        auto known = m_seen.find(hWnd);
        CSeen seen = known != m_seen.end() ? known->second : CSeen{now};
        if (seen.reportedAt == 0) {
            // Expected windows start their grace again once nothing expects them any more.
            if (IsExpected(hWnd)) continue;
            if (now - seen.since >= m_nGraceMs) {
                seen.reportedAt = now;
                ++m_nReported;
                m_report(hWnd, DescribeWindow(hWnd));
                if (!::IsWindow(hWnd)) continue;
                Close(hWnd, seen);
            }
        } else if (now - seen.reportedAt >= kCloseStepMs * static_cast<DWORD>(seen.closeAttempts)) {
            Close(hWnd, seen);
        }
        still[hWnd] = seen;
    }
    m_seen.swap(still);
}

// The gentlest way first: WM_CLOSE, which boxes and dialogs take as a cancel; then the
// cancel and OK commands; last, on the window's own thread, DestroyWindow.
void WindowWatch::Close(HWND hWnd, CSeen& seen)
{
    switch (seen.closeAttempts++) {
    case 0: ::PostMessageW(hWnd, WM_CLOSE, 0, 0); break;
    case 1: ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;
    case 2: ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); break;
    default:
        if (::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId()) ::DestroyWindow(hWnd);
        break;
    }
}

} // namespace TestDriver
