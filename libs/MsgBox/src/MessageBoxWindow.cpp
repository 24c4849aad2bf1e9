/*
 * Shows a modal message box as a self-painted popup and returns the id of the answer. Run creates
 * the hidden window, disables the owner or the thread's other windows, and pumps messages until
 * Finish sets m_bDone. The window procedure reaches its object through GWLP_USERDATA and runs on
 * the thread that called Run, so the members need no lock. CreateFonts must come before Measure,
 * and Measure before any window is created, because m_layout sizes the box and its children and
 * Paint draws from the same rectangles.
 */
#include "MessageBoxWindow.h"
#include "BoxAccessible.h"

#include "MsgBox/SMessageBoxEx.h"
#include "ModulePath.h"
#include "WindowClass.h"

#include <algorithm>
#include <mutex>

namespace {

// Sizes in pixels at 96 DPI.
constexpr int kBand = 30;
constexpr int kPad = 20;
constexpr int kIcon = 32;
constexpr int kGap = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kBottom = 16;
constexpr int kMinTextWidth = 200;
constexpr int kMaxTextWidth = 420;
// Points, not pixels: CreateFonts converts them with the DPI itself, so they must not go through
// Scaled as well.
constexpr int kTextPoints = 10;
constexpr int kCaptionPoints = 10;
// Far more than a box can paint. Wrapping costs grow quadratically with the length (in the
// edit box as in DrawText), so longer texts are neither measured nor shown beyond this.
constexpr int kMaxMeasured = 4096;

constexpr COLORREF kBandColor = RGB(0x36, 0x91, 0xE4);
constexpr COLORREF kTextColor = RGB(0x33, 0x33, 0x33);
// Measure and Paint must use the same flags, or the text would wrap differently from the rectangle
// computed for it. DT_NOPREFIX keeps an ampersand in the message visible.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

// nId serves as the control id, comes back in WM_COMMAND and becomes the result of Run.
struct ButtonSpec {
    int nId;
    const wchar_t* pszText;
};

const ButtonSpec kOkButtons[] = {{SMB_OK, L"确定"}};
// The first entry becomes the default button; Run's initial focus and the DM_GETDEFID answer name
// the same id and must change with it.
const ButtonSpec kQuestionButtons[] = {{SMB_YES, L"是"}, {SMB_NO, L"否"}};

HINSTANCE ThisModule()
{
    return Handles::ModuleOf(reinterpret_cast<const void*>(&ThisModule));
}

// GetDpiForWindow is looked up at run time because older Windows versions lack it, and a static
// import would keep the module from loading there. Without it, or without a window, the screen
// DC's value is used, and 96 if that fails too.
int DpiOf(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // user32 stays loaded for the life of the process; the handle is not owned.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto getDpi = user32 ? reinterpret_cast<GetDpiForWindowFn>(
                               reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")))
                         : nullptr;
    if (window && getDpi) {
        UINT dpi = getDpi(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    Handles::unique_window_dc screen(nullptr);
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

// A null window selects the primary monitor. If no monitor information is available, the system
// work area is used, and 1024 by 768 remains if that query fails as well.
RECT WorkAreaNear(HWND window)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

bool RegisterBoxClass(HINSTANCE instance, WNDPROC proc)
{
    // Boxes may open on several threads at once, and the class is shared by the process, so
    // registration runs one thread at a time.
    static std::mutex s_lock;
    std::lock_guard<std::mutex> guard(s_lock);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DROPSHADOW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);   // shared system cursor, never destroyed
    wc.lpszClassName = SMESSAGEBOX_CLASS;
    // A class left behind by an earlier load of this library at another address is replaced.
    return Handles::RegisterOwnClass(wc);
}

// A multi-line edit box breaks lines only at "\r\n".
std::wstring WithCrLf(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Adds a carriage return only where one is missing: "a\nb\r\nc" becomes "a\r\nb\r\nc", and
        // the existing pair is not doubled.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// Creating a font succeeds even when its face is not installed, because the system substitutes
// another. Only asking for the glyphs shows whether Chinese text can be drawn; 0xFFFF marks a
// missing one.
bool DrawsChinese(HFONT font)
{
    Handles::unique_window_dc screen(nullptr);
    Handles::select_object selected(screen.Get(), font);
    WORD glyphs[2] = {};
    return GetGlyphIndicesW(screen.Get(), L"中文", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2
        && glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

BOOL CALLBACK CollectEnabled(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<std::vector<HWND>*>(context);
    if (IsWindowVisible(window) && IsWindowEnabled(window)) windows->push_back(window);
    return TRUE;
}

} // namespace

// A null text becomes an empty one. The question test comes first, so the error bit has no effect
// on a question. A child window passed as owner is replaced by its top-level window, since that is
// the one to disable.
MessageBoxWindow::MessageBoxWindow(const wchar_t* text, UINT style, HWND owner)
    : m_strText(text ? text : L""),
      m_kind((style & 0x0F) == SMB_QUESTION ? Kind::Question : (style & SMB_ERROR) ? Kind::Error : Kind::Notice),
      m_hOwner(owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr)
{
}

// Covers the paths on which Run ends by an exception; after a normal run the list is already empty
// and the second call does nothing.
MessageBoxWindow::~MessageBoxWindow()
{
    EnableOthers();
    DetachAccessible();
}

LRESULT MessageBoxWindow::AnswerAccessibility(WPARAM wParam, LPARAM lParam)
{
    // Object ids are 32-bit and negative here, so lParam is cut to LONG before comparing; the
    // upper half may or may not carry the sign.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return DefWindowProcW(m_window.Get(), WM_GETOBJECT, wParam, lParam);
    if (!m_pAccessible) m_pAccessible = new BoxAccessible(m_window.Get(), m_strText);
    if (!m_pApartment) m_pApartment = std::make_unique<Handles::com_apartment>();
    // LresultFromObject takes its own reference for the client; the member keeps its one until
    // DetachAccessible.
    return LresultFromObject(IID_IAccessible, wParam, m_pAccessible);
}

void MessageBoxWindow::DetachAccessible()
{
    if (!m_pAccessible) return;
    // Detach comes before Release because a client's reference can keep the object alive after the
    // window is gone.
    m_pAccessible->Detach();
    m_pAccessible->Release();
    m_pAccessible = nullptr;
}

int MessageBoxWindow::Run()
{
    // Read before the box exists, since showing it changes the active window. Create also uses it
    // for DPI and monitor when there is no owner.
    m_hPreviousActive = GetActiveWindow();
    if (!Create()) return 0;
    // Disabling waits until creation has succeeded, so a failed box returns 0 with the other
    // windows untouched.
    DisableOthers();
    ShowWindow(m_window.Get(), SW_SHOWNORMAL);
    SetForegroundWindow(m_window.Get());
    SetFocus(GetDlgItem(m_window.Get(), m_kind == Kind::Question ? SMB_YES : SMB_OK));

    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (!m_bDone) {
        // No window filter: the thread's other windows still get their paint and timer messages
        // while the box waits.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            quit = true;
            // WM_QUIT was meant for an outer loop. Its code is kept and posted again after
            // cleanup, so that loop ends too; the box itself reports SMB_CLOSED.
            quitCode = msg.wParam;
            break;
        }
        // Gives Tab, Enter and Esc their dialog behaviour. Enter uses the DM_GETDEFID answer, and
        // Esc arrives as WM_COMMAND with IDCANCEL.
        if (m_window && IsDialogMessageW(m_window.Get(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // The windows come back before the box goes, so that the system hands activation to one
    // of them rather than to another application.
    EnableOthers();
    if (m_hPreviousActive && IsWindow(m_hPreviousActive)) SetActiveWindow(m_hPreviousActive);
    m_window.Reset();
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return m_bDone ? m_nResult : SMB_CLOSED;
}

bool MessageBoxWindow::Create()
{
    HINSTANCE instance = ThisModule();
    if (!RegisterBoxClass(instance, &MessageBoxWindow::WindowProc)) return false;
    HWND reference = m_hOwner ? m_hOwner : m_hPreviousActive;
    int dpi = DpiOf(reference);
    RECT workArea = WorkAreaNear(reference);
    CreateFonts(dpi);
    Measure(dpi, workArea);
    POINT origin = CenteredOrigin(workArea);
    const wchar_t* caption = m_kind == Kind::Question ? L"确认" : m_kind == Kind::Error ? L"错误" : L"提示";
    m_window.Reset(CreateWindowExW(WS_EX_CONTROLPARENT, SMESSAGEBOX_CLASS, caption,
                                   WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, origin.x, origin.y,
                                   m_layout.window.cx, m_layout.window.cy, m_hOwner, nullptr, instance, this));
    if (!m_window) return false;
    // The property borrows the buffer of m_strText, so the text must not change while the window
    // exists. WM_NCDESTROY removes it.
    SetPropW(m_window.Get(), SMESSAGEBOX_TEXT_PROP, const_cast<wchar_t*>(m_strText.c_str()));
    CreateChildren();
    return true;
}

void MessageBoxWindow::CreateFonts(int dpi)
{
    LOGFONTW base{};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) base = metrics.lfMessageFont;
    // A negative height asks for character height without internal leading: 10 points give -13 at
    // 96 DPI and -20 at 144.
    base.lfHeight = -MulDiv(kTextPoints, dpi, 72);
    base.lfWidth = 0;
    base.lfWeight = FW_NORMAL;
    base.lfQuality = CLEARTYPE_QUALITY;

    // The preferred face, then the system's message font, then whatever face the system maps
    // to the simplified Chinese character set: the first that can draw Chinese text.
    LOGFONTW yaHei = base;
    yaHei.lfCharSet = DEFAULT_CHARSET;
    wcscpy(yaHei.lfFaceName, L"Microsoft YaHei");
    LOGFONTW chinese = base;
    chinese.lfCharSet = GB2312_CHARSET;
    chinese.lfFaceName[0] = L'\0';
    const LOGFONTW candidates[] = {yaHei, base, chinese};
    LOGFONTW chosen = base;
    for (const LOGFONTW& candidate : candidates) {
        Handles::unique_hfont font(CreateFontIndirectW(&candidate));
        if (font && DrawsChinese(font.Get())) {
            chosen = candidate;
            m_hFont = std::move(font);
            break;
        }
    }
    // No candidate could draw Chinese, so the message font at the chosen size is used all the
    // same.
    if (!m_hFont) m_hFont.Reset(CreateFontIndirectW(&chosen));
    chosen.lfHeight = -MulDiv(kCaptionPoints, dpi, 72);
    chosen.lfWeight = FW_BOLD;
    m_hCaptionFont.Reset(CreateFontIndirectW(&chosen));
}

// Example at 96 DPI on a 1024 by 768 work area: the text starts at x 64 and may be 420 wide and
// 462 high. A line of 100 by 16 is widened to 200 and centred beside the 32-pixel icon at y 58,
// which gives a window of 284 by 146.
void MessageBoxWindow::Measure(int dpi, const RECT& workArea)
{
    m_layout.nScale100 = MulDiv(dpi, 100, 96);
    const int workWidth = workArea.right - workArea.left;
    const int workHeight = workArea.bottom - workArea.top;
    const int pad = Scaled(kPad);
    const int icon = Scaled(kIcon);
    const int textLeft = pad + icon + Scaled(kGap);
    const int chrome = Scaled(kBand) + 2 * pad + Scaled(kButtonHeight) + Scaled(kBottom);
    const int buttonsWidth = 2 * Scaled(kButtonWidth) + Scaled(kButtonGap);

    int maxWidth = std::min(Scaled(kMaxTextWidth), workWidth * 9 / 10 - textLeft - pad);
    // On a very narrow work area the width still has to hold two buttons and their gap, 170 at 96
    // DPI. minWidth is then capped by maxWidth, as std::clamp needs ordered bounds.
    maxWidth = std::max(maxWidth, std::max(Scaled(kMinTextWidth) / 2, buttonsWidth));
    int minWidth = std::min(Scaled(kMinTextWidth), maxWidth);
    int maxHeight = std::max(workHeight * 3 / 4 - chrome, icon);

    const bool tooLong = m_strText.size() > static_cast<size_t>(kMaxMeasured);
    RECT measured{0, 0, maxWidth, 0};
    {
        Handles::unique_window_dc screen(nullptr);
        Handles::select_object selected(screen.Get(), m_hFont.Get());
        DrawTextW(screen.Get(), m_strText.c_str(), tooLong ? kMaxMeasured : static_cast<int>(m_strText.size()),
                  &measured, kTextFormat | DT_CALCRECT);
    }
    int textWidth = std::clamp(static_cast<int>(measured.right), minWidth, maxWidth);
    int textHeight = static_cast<int>(measured.bottom);
    // Text that is too long, too high or still wider than the limit goes to the scrolling edit
    // box, which gets the largest allowed area.
    m_layout.bScrollText = tooLong || textHeight > maxHeight || measured.right > maxWidth;
    if (m_layout.bScrollText) {
        textWidth = maxWidth;
        textHeight = maxHeight;
    }

    const int top = Scaled(kBand) + pad;
    const int body = std::max(textHeight, icon);
    const int textTop = top + (body - textHeight) / 2;
    m_layout.icon = RECT{pad, top, pad + icon, top + icon};
    m_layout.text = RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight};
    m_layout.window.cx = textLeft + textWidth + pad;
    m_layout.window.cy = top + body + pad + Scaled(kButtonHeight) + Scaled(kBottom);
    m_layout.band = RECT{0, 0, m_layout.window.cx, Scaled(kBand)};
}

POINT MessageBoxWindow::CenteredOrigin(const RECT& workArea) const
{
    RECT around = workArea;
    // A hidden or minimized owner has no useful rectangle on screen, so the box is centred in the
    // work area instead.
    if (m_hOwner && IsWindowVisible(m_hOwner) && !IsIconic(m_hOwner)) GetWindowRect(m_hOwner, &around);
    LONG x = around.left + (around.right - around.left - m_layout.window.cx) / 2;
    LONG y = around.top + (around.bottom - around.top - m_layout.window.cy) / 2;
    // The inner std::max keeps the upper bound from falling below the lower one. A box larger than
    // the work area therefore starts at its left or top edge, with the caption band reachable.
    x = std::clamp(x, workArea.left, std::max(workArea.left, workArea.right - m_layout.window.cx));
    y = std::clamp(y, workArea.top, std::max(workArea.top, workArea.bottom - m_layout.window.cy));
    return POINT{x, y};
}

void MessageBoxWindow::CreateChildren()
{
    HWND window = m_window.Get();
    HINSTANCE instance = ThisModule();
    const ButtonSpec* buttons = m_kind == Kind::Question ? kQuestionButtons : kOkButtons;
    const int count = m_kind == Kind::Question ? 2 : 1;
    const int width = Scaled(kButtonWidth);
    const int height = Scaled(kButtonHeight);
    const int y = m_layout.window.cy - Scaled(kBottom) - height;
    // The row is aligned to the right padding. In a 284-pixel question box at 96 DPI the buttons
    // start at 94 and 184, and the last ends at 264.
    int x = m_layout.window.cx - Scaled(kPad) - count * width - (count - 1) * Scaled(kButtonGap);
    // Children are destroyed with the box; none is owned separately.
    for (int i = 0; i < count; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExW(0, L"BUTTON", buttons[i].pszText, style, x, y, width, height, window,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttons[i].nId)), instance, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.Get()), FALSE);
        x += width + Scaled(kButtonGap);
    }
    if (m_layout.bScrollText) {
        const RECT& r = m_layout.text;
        HWND edit = CreateWindowExW(0, L"EDIT", L"",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                    r.left, r.top, r.right - r.left, r.bottom - r.top, window, nullptr, instance, nullptr);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.Get()), FALSE);
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        // A text of 5000 characters shows its first 4096 and an ellipsis; line ends are converted
        // after the cut.
        std::wstring shown = m_strText.size() > static_cast<size_t>(kMaxMeasured)
            ? m_strText.substr(0, kMaxMeasured) + L"……" : m_strText;
        SetWindowTextW(edit, WithCrLf(shown).c_str());
    }
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it depends on nothing but the given DC and m_layout.
// It fills the whole client area first, which is why WM_ERASEBKGND can skip erasing.
void MessageBoxWindow::Paint(HDC dc)
{
    HWND window = m_window.Get();
    RECT client{};
    GetClientRect(window, &client);
    // Stock objects belong to the system and are never deleted.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Handles::unique_hbrush band(CreateSolidBrush(kBandColor));
    FillRect(dc, &m_layout.band, band.Get());
    FrameRect(dc, &client, band.Get());

    SetBkMode(dc, TRANSPARENT);
    {
        Handles::select_object font(dc, m_hCaptionFont.Get());
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        RECT caption = m_layout.band;
        caption.left += Scaled(12);
        wchar_t title[16] = {};
        GetWindowTextW(window, title, 16);
        DrawTextW(dc, title, -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }

    LPCWSTR iconId = m_kind == Kind::Question ? IDI_QUESTION : m_kind == Kind::Error ? IDI_ERROR : IDI_INFORMATION;
    // A shared system icon: never destroyed.
    HICON icon = LoadIconW(nullptr, iconId);
    const RECT& r = m_layout.icon;
    DrawIconEx(dc, r.left, r.top, icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);

    // In scroll mode the edit child draws the text itself.
    if (!m_layout.bScrollText) {
        Handles::select_object font(dc, m_hFont.Get());
        SetTextColor(dc, kTextColor);
        RECT text = m_layout.text;
        DrawTextW(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &text, kTextFormat);
    }
}

void MessageBoxWindow::Finish(int result)
{
    // The first answer wins: the WM_DESTROY that follows a button press must not replace it with
    // SMB_CLOSED.
    if (m_bDone) return;
    m_nResult = result;
    m_bDone = true;
    // GetMessage handles messages sent from other threads without returning; wake it.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void MessageBoxWindow::DisableOthers()
{
    std::vector<HWND> candidates;
    if (m_hOwner) {
        // A window that was already disabled is not recorded, so the box does not enable it on
        // closing.
        if (IsWindowEnabled(m_hOwner)) candidates.push_back(m_hOwner);
    } else {
        EnumThreadWindows(GetCurrentThreadId(), &CollectEnabled, reinterpret_cast<LPARAM>(&candidates));
    }
    for (HWND window : candidates) {
        if (window == m_window.Get()) continue;
        EnableWindow(window, FALSE);
        m_disabled.push_back(window);
    }
}

void MessageBoxWindow::EnableOthers()
{
    for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it) {
        // A recorded window may have been destroyed while the box was open.
        if (IsWindow(*it)) EnableWindow(*it, TRUE);
    }
    m_disabled.clear();
}

LRESULT CALLBACK MessageBoxWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the pointer passed to CreateWindowExW. Messages that arrive earlier find
    // no object and get default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        RemovePropW(window, SMESSAGEBOX_TEXT_PROP);
        self->DetachAccessible();
        // Destroyed already (perhaps from outside): the handle must not be destroyed again.
        if (self->m_window.Get() == window) (void)self->m_window.Release();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        LRESULT result = 0;
        if (message == WM_NCHITTEST) {
            result = DefWindowProcW(window, message, wParam, lParam);
            // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 means
            // -10, not 65526.
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(window, &point);
            // Reporting the painted band as a caption lets the system drag the box by it.
            return result == HTCLIENT && PtInRect(&self->m_layout.band, point) ? HTCAPTION : result;
        }
        // While CreateWindowExW is still running m_window is not set yet, so those messages skip
        // HandleMessage.
        if (self->m_window.Get() == window) return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may leave a window procedure; the message gets the default handling.
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MessageBoxWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = m_window.Get();
    const bool question = m_kind == Kind::Question;
    switch (message) {
    case WM_PAINT: {
        Handles::unique_paint paint(window);
        if (paint.Get()) Paint(paint.Get());
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETOBJECT:
        return AnswerAccessibility(wParam, lParam);
    case DM_GETDEFID:
        return MAKELRESULT(question ? SMB_YES : SMB_OK, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
        // The read-only text box keeps the white body; a stock brush is never deleted.
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0xFF, 0xFF, 0xFF));
        SetTextColor(reinterpret_cast<HDC>(wParam), kTextColor);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // BN_CLICKED is 0, which is also the high word of the Esc command, so both pass;
        // notifications from the edit box leave here.
        if (HIWORD(wParam) != BN_CLICKED) break;
        if (id == IDCANCEL) {   // Esc
            Finish(question ? SMB_NO : SMB_OK);
        } else if (question ? (id == SMB_YES || id == SMB_NO) : id == SMB_OK) {
            Finish(id);
        }
        return 0;
    }
    case WM_CLOSE:
        // Only ends the loop. Default handling would destroy the window before Run has enabled the
        // others.
        Finish(SMB_CLOSED);
        return 0;
    case WM_DESTROY:
        // Reached with no answer yet if the window is destroyed from outside; without this the
        // loop would wait forever.
        Finish(SMB_CLOSED);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
