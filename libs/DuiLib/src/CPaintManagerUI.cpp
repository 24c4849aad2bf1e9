/*
 * Connects one native window to a tree of windowless controls. MessageHandler runs the filters,
 * turns window messages into control events by hit testing, and leaves layout and painting to
 * PaintTo. Hover, focus, pressed control, timers, fonts, images and queued notifications are
 * shared in Impl, and ReapObjects must clear a subtree from them before it is destroyed. Removed
 * controls wait in a trash list until the outermost message handler returns, since an event may
 * still be running on them. Init has to come before timers, posted work and message handling,
 * which need the window handle.
 */
#include "TopDownDib.h"
#include <DuiLib/CPaintManagerUI.h>
#include <DuiLib/CEditUI.h>
#include <DuiLib/CContainerUI.h>
#include <DuiLib/CScrollBarUI.h>
#include "CControlAccessible.h"
#include "CRenderEngine.h"
#include "UIInternal.h"
#include "ModulePath.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <windowsx.h>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <tuple>

namespace DuiLib {

namespace {

// Notifier and filter lists hold each pointer at most once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* p)
{
    // Null and duplicates are refused, and the caller learns of it through false.
    if (!p || std::find(list.begin(), list.end(), p) != list.end()) return false;
    list.push_back(p);
    return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The GUI font with the skin's face, pixel height and styles.
LOGFONTW DescribeFont(LPCTSTR pStrFontName, int nPixelHeight, bool bBold, bool bUnderline, bool bItalic)
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // A null or empty name keeps the face of the system GUI font. lstrcpynW cuts a long name to
    // the array size and still ends it with a zero.
    if (pStrFontName && *pStrFontName) lstrcpynW(lf.lfFaceName, pStrFontName, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for the character height; a positive one would mean the cell
    // height, which includes internal leading and gives smaller letters.
    lf.lfHeight = -nPixelHeight;
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = bUnderline;
    lf.lfItalic = bItalic;
    return lf;
}

constexpr wchar_t kManagerProp[] = L"DuiLib.PaintManager";
constexpr const wchar_t* kControlProp = kNativeControlProp;

HINSTANCE g_hInstance = nullptr;

CDuiString& ResourcePath()
{
    static CDuiString path;
    return path;
}

UINT DeferredMessage()
{
    // A registered message has the same number for the whole session and cannot collide with the
    // WM_USER or WM_APP messages of the window's own code.
    static const UINT msg = ::RegisterWindowMessageW(L"DuiLib.Deferred");
    return msg;
}

UINT DefaultActionMessage()
{
    static const UINT msg = ::RegisterWindowMessageW(L"DuiLib.DefaultAction");
    return msg;
}

// True for pRoot itself as well as its descendants. It climbs parent links, so the links below
// pRoot must still be intact when this is called.
bool IsInSubtree(CControlUI* pControl, CControlUI* pRoot)
{
    for (CControlUI* p = pControl; p; p = p->GetParent())
        if (p == pRoot) return true;
    return false;
}

CControlUI* CALLBACK FindByPoint(CControlUI* pThis, LPVOID pData)
{
    const POINT* pt = static_cast<const POINT*>(pData);
    // PtInRect leaves out the right and bottom edges, so two controls that share an edge do not
    // both match a point on it.
    return ::PtInRect(&pThis->GetPos(), *pt) ? pThis : nullptr;
}

CControlUI* CALLBACK FindByName(CControlUI* pThis, LPVOID pData)
{
    return pThis->GetName() == static_cast<LPCTSTR>(pData) ? pThis : nullptr;
}

struct TabCollect {
    std::vector<CControlUI*> controls;
};

CControlUI* CALLBACK CollectTabStops(CControlUI* pThis, LPVOID pData)
{
    if ((pThis->GetControlFlags() & UIFLAG_TABSTOP) && pThis->IsKeyboardEnabled() && pThis->IsEnabled())
        static_cast<TabCollect*>(pData)->controls.push_back(pThis);
    return nullptr; // keep walking
}

// Prefers the DPI of the window's monitor, then the screen DC, then 96. The function is looked up
// at run time because older Windows lacks it, and a static import would keep the program from
// starting there.
int QueryDpi(HWND hWnd)
{
    typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
    // user32 stays loaded for the life of any GUI process, so the handle is not owned.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    auto fn = user32 ? reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow"))) : nullptr;
    if (fn && hWnd) {
        UINT dpi = fn(hWnd);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    Handles::unique_window_dc dc(nullptr);
    int dpi = dc.Get() ? ::GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace

void RaiseAccessibleEvent(DWORD dwEvent, HWND hWnd, LONG idObject, LONG idChild)
{
    ::NotifyWinEvent(dwEvent, hWnd, idObject, idChild);
}

struct CPaintManagerUI::Impl {
    // A control picks its own small timer ids, which may clash between controls. The pair of
    // pSender and nLocalID identifies a timer here, and uWinTimer is the id the window really
    // uses.
    struct TimerInfo {
        CControlUI* pSender;
        UINT nLocalID;
        UINT_PTR uWinTimer;
    };
    // Keeps the LOGFONT beside the font so that GetFontVariant can derive bold, underlined or
    // italic versions from it.
    struct FontEntry {
        TFontInfo info;
        Handles::unique_hfont font;
        LOGFONTW lf{};
    };
    struct ImageEntry {
        TImageInfo info;
        Handles::unique_hbitmap bitmap;
    };

    HWND hWnd = nullptr;
    CControlUI* pRoot = nullptr; // owned
    std::vector<INotifyUI*> notifiers;
    std::vector<IMessageFilterUI*> preFilters;
    std::vector<IMessageFilterUI*> filters;
    std::vector<TimerInfo> timers;
    UINT_PTR nextTimer = 0x4000;
    // Ids from 0 up belong to callers; negative ids hold former default fonts that must stay
    // alive.
    std::map<int, std::unique_ptr<FontEntry>> fonts;
    std::unique_ptr<FontEntry> defaultFont;
    // Keyed by the base font's handle and the three wanted styles, so a variant depends on its
    // base handle keeping its meaning.
    std::map<std::tuple<HFONT, bool, bool, bool>, Handles::unique_hfont> fontVariants;
    std::map<std::wstring, std::unique_ptr<ImageEntry>> images; // null entry: failed to load
    std::map<std::wstring, CDuiString> defaultAttributes;
    SIZE initSize{};
    SIZE minInfo{};
    SIZE maxInfo{};
    SIZE roundCorner{};
    RECT sizeBox{};
    RECT caption{};
    int opacity = 255;
    // These pointers do not own their controls. ReapObjects sets them to null when the control or
    // one of its ancestors goes away.
    CControlUI* pHover = nullptr;
    CControlUI* pFocus = nullptr;
    // The control that took the current left press; while it is set, mouse moves go to it and the
    // hover state is frozen.
    CControlUI* pEventClick = nullptr;
    std::vector<CControlUI*> trash; // owned; destroyed once no event runs
    std::deque<TNotifyUI> asyncNotify;
    // Number of MessageHandler calls now on the stack for this manager.
    int depth = 0;
    bool firstLayout = true;
    // Set when a layout is due and cleared by PaintTo just before it lays out, so a request made
    // during the layout is not lost.
    bool updateNeeded = true;
    bool deferredPosted = false;
    bool mouseTracking = false;
    bool accessibleClients = false; // some client asked for the tree: events are worth sending
    // As in the system's own dialogs, the focus mark shows once the keyboard is used and
    // goes again with the next mouse click.
    bool focusCues = false;
    // Marshalling the tree to a client needs COM on the window's thread for as long as the
    // client may call; taken on the first request, given back with the window's manager.
    std::unique_ptr<Handles::com_apartment> apartment;
    int dpi = 96;
    // Client coordinates of the last mouse move or left button message, used for events and
    // notifications that carry no position of their own.
    POINT lastMouse{};
    Handles::unique_hwnd tooltip;
    CDuiString tooltipText;
    CControlUI* pTooltipControl = nullptr;
    Handles::unique_hdc offscreenDC;
    Handles::unique_hbitmap offscreen;
    SIZE offscreenSize{};

    void PostDeferred()
    {
        // One posted message serves any number of requests until OnDeferred clears the flag. When
        // posting fails the flag stays false, so the next request tries again.
        if (hWnd && !deferredPosted && ::PostMessageW(hWnd, DeferredMessage(), 0, 0)) deferredPosted = true;
    }

    void FlushTrash()
    {
        while (!trash.empty()) {
            std::vector<CControlUI*> batch;
            // Deleting a control may put more controls in the trash or re-enter this method. The
            // swap gives each round its own batch, so nothing is deleted twice and the vector
            // being walked does not change.
            batch.swap(trash);
            for (CControlUI* c : batch) delete c;
        }
    }

    // Returns an entry the caller must take over, or null when GDI cannot create the font. The
    // text metrics stay unfilled if no device context is available.
    FontEntry* MakeFont(const LOGFONTW& lf)
    {
        auto entry = std::make_unique<FontEntry>();
        entry->lf = lf;
        entry->font.Reset(::CreateFontIndirectW(&lf));
        if (!entry->font) return nullptr;
        TFontInfo& fi = entry->info;
        fi.hFont = entry->font.Get();
        lstrcpynW(fi.szFaceName, lf.lfFaceName, LF_FACESIZE);
        // Reports a plain pixel size: an lfHeight of -16 gives 16.
        fi.iSize = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        fi.bBold = lf.lfWeight >= FW_BOLD;
        fi.bUnderline = lf.lfUnderline != 0;
        fi.bItalic = lf.lfItalic != 0;
        Handles::unique_window_dc dc(hWnd);
        if (dc.Get()) {
            Handles::select_object sel(dc.Get(), fi.hFont);
            ::GetTextMetricsW(dc.Get(), &fi.tm);
        }
        return entry.release();
    }

    FontEntry* Default()
    {
        if (!defaultFont) {
            LOGFONTW lf = {};
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
            // The default is 12 pixels at 96 DPI, which becomes 18 at 144 DPI.
            lf.lfHeight = -MulDiv(12, dpi, 96);
            // Built on first use; if creation fails the pointer stays empty and the next call
            // tries again.
            defaultFont.reset(MakeFont(lf));
        }
        return defaultFont.get();
    }

    void UpdateTooltip(CControlUI* pControl)
    {
        // Mouse moves within one control stop here, so the tip is not reset while the pointer
        // stays on it.
        if (pControl == pTooltipControl) return;
        pTooltipControl = pControl;
        CDuiString text = pControl ? pControl->GetToolTip() : CDuiString();
        if (!tooltip) {
            // The tooltip window is created when the first control with a text is met, so a window
            // without tips does not pay for one.
            if (text.IsEmpty()) return;
            INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
            ::InitCommonControlsEx(&icc);
            tooltip.Reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd, nullptr, g_hInstance, nullptr));
            if (!tooltip) return;
            TOOLINFOW ti = {};
            // The smaller structure size is also accepted by the older common controls that a
            // program without a manifest gets; they refuse the full size.
            ti.cbSize = TTTOOLINFOW_V2_SIZE;
            // With subclassing the tooltip watches the window's mouse messages itself, so none
            // need to be relayed to it.
            ti.uFlags = TTF_SUBCLASS;
            ti.hwnd = hWnd;
            ti.uId = 1;
            ti.lpszText = const_cast<LPWSTR>(L"");
            ::SendMessageW(tooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
            ::SendMessageW(tooltip.Get(), TTM_SETMAXTIPWIDTH, 0, 400);
        }
        // The text is copied into the manager so that the pointer given to the tooltip below does
        // not refer to a local string.
        tooltipText = text;
        TOOLINFOW ti = {};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = hWnd;
        ti.uId = 1;
        // A single tool is moved from control to control; its rectangle tells the tooltip when the
        // pointer has left the area. No text means an empty rectangle and a deactivated tip.
        ti.rect = pControl && !text.IsEmpty() ? pControl->GetPos() : RECT{};
        ti.lpszText = const_cast<LPWSTR>(tooltipText.GetData());
        ::SendMessageW(tooltip.Get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        ::SendMessageW(tooltip.Get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        ::SendMessageW(tooltip.Get(), TTM_ACTIVATE, !text.IsEmpty(), 0);
    }
};

CPaintManagerUI::CPaintManagerUI() : m_pImpl(std::make_unique<Impl>()) {}

// Timers and queued notifications go first because they point at controls. The pointers are
// cleared before the tree is deleted, so a control destructor that calls back finds no dying
// control as focus or hover. The window may already be gone, hence the IsWindow checks.
CPaintManagerUI::~CPaintManagerUI()
{
    Impl& d = *m_pImpl;
    RemoveAllTimers();
    d.pHover = d.pFocus = d.pEventClick = d.pTooltipControl = nullptr;
    d.asyncNotify.clear();
    delete d.pRoot;
    d.pRoot = nullptr;
    d.FlushTrash();
    if (d.hWnd && ::IsWindow(d.hWnd)) ::RemovePropW(d.hWnd, kManagerProp);
    if (d.tooltip && !::IsWindow(d.tooltip.Get())) (void)d.tooltip.Release(); // already gone with its owner
}

HINSTANCE CPaintManagerUI::GetInstance() { return g_hInstance; }
void CPaintManagerUI::SetInstance(HINSTANCE hInst) { g_hInstance = hInst; }

CDuiString CPaintManagerUI::GetInstancePath()
{
    std::wstring folder = Handles::ModuleFolder(g_hInstance);
    if (folder.empty()) return CDuiString();
    if (folder.back() != L'\\') folder += L'\\';
    return CDuiString(folder.c_str());
}

CDuiString CPaintManagerUI::GetCurrentPath()
{
    wchar_t path[MAX_PATH * 2] = {};
    ::GetCurrentDirectoryW(ARRAYSIZE(path), path);
    return CDuiString(path);
}

const CDuiString& CPaintManagerUI::GetResourcePath() { return ResourcePath(); }

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath)
{
    CDuiString& path = ResourcePath();
    path = pStrPath;
    if (path.IsEmpty()) return;
    TCHAR last = path.GetAt(path.GetLength() - 1);
    // The trailing separator lets ResolveImagePath simply join folder and name: "skin" becomes
    // "skin\", while "skin/" is kept. An empty path stays empty.
    if (last != L'\\' && last != L'/') path += L'\\';
}

CPaintManagerUI* CPaintManagerUI::FromHWND(HWND hWnd)
{
    return hWnd ? static_cast<CPaintManagerUI*>(::GetPropW(hWnd, kManagerProp)) : nullptr;
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    if (!pMsg || !pMsg->hwnd) return false;
    // Keeps the parent walk below away from mouse, paint and other traffic, as this is called for
    // messages of the whole loop.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return false;
    // Keys typed into a native child (an edit) reach the skinned window first for Tab,
    // Enter and Escape. The window's own keys arrive through MessageHandler. Only real
    // parents count: GetParent names an owned popup's owner, and a modal box owned by a
    // skinned window must keep its keys.
    for (HWND h = pMsg->hwnd; (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD) != 0;) {
        h = ::GetAncestor(h, GA_PARENT);
        if (h == nullptr) break;
        if (CPaintManagerUI* m = FromHWND(h)) {
            LRESULT lRes = 0;
            // The nearest skinned ancestor decides alone, even if it answers false; windows
            // further out are not asked.
            return m->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
        }
    }
    return false;
}

void CPaintManagerUI::Init(HWND hWnd)
{
    Impl& d = *m_pImpl;
    d.hWnd = hWnd;
    d.dpi = QueryDpi(hWnd);
    // The window property is what FromHWND reads, so TranslateMessage can find this manager only
    // after Init.
    if (hWnd) ::SetPropW(hWnd, kManagerProp, this);
}

HWND CPaintManagerUI::GetPaintWindow() const { return m_pImpl->hWnd; }
HWND CPaintManagerUI::GetTooltipWindow() const { return m_pImpl->tooltip.Get(); }
CControlUI* CPaintManagerUI::GetRoot() const { return m_pImpl->pRoot; }

// Takes ownership of the control. A different previous root is destroyed later through the trash,
// since this may be called from one of its own events; attaching the same root again only restarts
// the layout, and "windowinit" is sent anew.
bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    if (!pControl) return false;
    if (d.pRoot && d.pRoot != pControl) {
        ReapObjects(d.pRoot);
        AddDelayedCleanup(d.pRoot);
    }
    d.pRoot = pControl;
    d.firstLayout = true;
    d.updateNeeded = true;
    InitControls(pControl, nullptr);
    // The first layout also happens without a WM_PAINT (a hidden or never painted window).
    d.PostDeferred();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent)
{
    if (!pControl) return false;
    // Without an explicit parent the control keeps the one it already has.
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    return true;
}

// Makes the manager forget a control and everything below it: hover, focus, press and tooltip
// pointers, timers, and queued notifications. It deletes nothing. It must run while the subtree's
// parent links still stand, because membership is tested by climbing them.
void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    if (!pControl) return;
    for (CControlUI** slot : {&d.pHover, &d.pFocus, &d.pEventClick, &d.pTooltipControl})
        if (*slot && IsInSubtree(*slot, pControl)) *slot = nullptr;
    for (auto it = d.timers.begin(); it != d.timers.end();) {
        if (IsInSubtree(it->pSender, pControl)) {
            if (d.hWnd) ::KillTimer(d.hWnd, it->uWinTimer);
            // erase returns the next element, so the iterator moves on only in the other branch.
            it = d.timers.erase(it);
        } else {
            ++it;
        }
    }
    d.asyncNotify.erase(std::remove_if(d.asyncNotify.begin(), d.asyncNotify.end(),
                                       [&](const TNotifyUI& n) { return n.pSender && IsInSubtree(n.pSender, pControl); }),
                        d.asyncNotify.end());
}

// Takes ownership for later deletion. The posted message makes sure a message arrives whose
// outermost exit empties the trash, even if the window is otherwise idle. Do not hand over the
// same control twice, as each entry is deleted.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl)
{
    if (!pControl) return;
    Impl& d = *m_pImpl;
    ReapObjects(pControl);
    d.trash.push_back(pControl);
    d.PostDeferred();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    CControlUI* root = m_pImpl->pRoot;
    // Hidden controls and those that refuse hit tests are left out, and where controls overlap the
    // topmost is asked first.
    return root ? root->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const
{
    return FindSubControlByName(m_pImpl->pRoot, pstrName);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const
{
    // An empty name is refused, since it would match the first control that has no name.
    if (!pParent || !pstrName || !*pstrName) return nullptr;
    return pParent->FindControl(FindByName, const_cast<LPTSTR>(pstrName), UIFIND_ALL | UIFIND_ME_FIRST);
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier)
{
    return AddOnce(m_pImpl->notifiers, pNotifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier)
{
    return RemoveOnce(m_pImpl->notifiers, pNotifier);
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync)
{
    TNotifyUI msg;
    msg.pSender = pControl;
    msg.sType = pstrMessage;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, bAsync);
}

// A queued message waits for OnDeferred, which sends it through here again, so its mouse position
// and time are those of delivery and not of queueing. A direct message goes to the sender's
// OnNotify first and then to the notifiers in the order they were added.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool bAsync)
{
    Impl& d = *m_pImpl;
    msg.ptMouse = d.lastMouse;
    msg.dwTimestamp = ::GetTickCount();
    if (bAsync) {
        d.asyncNotify.push_back(msg);
        d.PostDeferred();
        return;
    }
    if (msg.pSender) msg.pSender->OnNotify(&msg);
    // A copy: a notifier may add or remove notifiers while it runs.
    std::vector<INotifyUI*> notifiers = d.notifiers;
    for (INotifyUI* n : notifiers) {
        // The live list is checked before each call, because an earlier notifier may have removed
        // this one and destroyed it.
        if (std::find(d.notifiers.begin(), d.notifiers.end(), n) != d.notifiers.end()) n->Notify(msg);
    }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return AddOnce(m_pImpl->preFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveOnce(m_pImpl->preFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter)
{
    return AddOnce(m_pImpl->filters, pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveOnce(m_pImpl->filters, pFilter);
}

// Setting a timer that already runs restarts it with the new interval under the same window id, so
// it keeps one entry in the list.
bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    Impl& d = *m_pImpl;
    if (!pControl || !d.hWnd) return false;
    for (auto& t : d.timers) {
        if (t.pSender == pControl && t.nLocalID == nTimerID) {
            return ::SetTimer(d.hWnd, t.uWinTimer, uElapse, nullptr) != 0;
        }
    }
    // Ids count upwards and are not given out again, so a WM_TIMER still in the queue after
    // KillTimer finds no entry instead of reaching another control's timer.
    UINT_PTR id = d.nextTimer++;
    if (!::SetTimer(d.hWnd, id, uElapse, nullptr)) return false;
    d.timers.push_back({pControl, nTimerID, id});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    Impl& d = *m_pImpl;
    for (auto it = d.timers.begin(); it != d.timers.end(); ++it) {
        if (it->pSender == pControl && it->nLocalID == nTimerID) {
            if (d.hWnd) ::KillTimer(d.hWnd, it->uWinTimer);
            d.timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    for (auto it = d.timers.begin(); it != d.timers.end();) {
        if (it->pSender == pControl) {
            if (d.hWnd) ::KillTimer(d.hWnd, it->uWinTimer);
            it = d.timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers()
{
    Impl& d = *m_pImpl;
    // The IsWindow check matters when the manager outlives its window; the system has then already
    // dropped the timers.
    for (auto& t : d.timers)
        if (d.hWnd && ::IsWindow(d.hWnd)) ::KillTimer(d.hWnd, t.uWinTimer);
    d.timers.clear();
}

CControlUI* CPaintManagerUI::GetFocus() const { return m_pImpl->pFocus; }

// Moves the focus within the tree and keeps the system focus in step with it. The old control gets
// its kill event before the new one gets its set event. A null, foreign, hidden or disabled target
// leaves no control focused.
void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    HWND hFocus = ::GetFocus();
    bool nativeChild = pControl && pControl->GetInterface(L"Edit");
    // Windowless controls receive keys through the window, so the window must hold the system
    // focus. An "Edit" control is exempt because it can have a native child, whose focus must not
    // be taken away.
    if (d.hWnd && !nativeChild && hFocus != d.hWnd) ::SetFocus(d.hWnd);
    if (pControl == d.pFocus) return;
    CControlUI* old = d.pFocus;
    // Cleared before the event, so a handler that asks for the focus does not get the control that
    // is losing it.
    d.pFocus = nullptr;
    if (old) {
        TEventUI ev;
        ev.Type = UIEVENT_KILLFOCUS;
        ev.pSender = old;
        ev.dwTimestamp = ::GetTickCount();
        old->Event(ev);
    }
    if (pControl && pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
        d.pFocus = pControl;
        TEventUI ev;
        ev.Type = UIEVENT_SETFOCUS;
        ev.pSender = pControl;
        ev.dwTimestamp = ::GetTickCount();
        pControl->Event(ev);
        // The set-focus handler may have moved the focus on or removed the control; then this call
        // has nothing left to announce.
        if (d.pFocus == pControl) NotifyAccessibleEvent(EVENT_OBJECT_FOCUS, pControl);
    }
}

void CPaintManagerUI::NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    // Until a client has asked for the tree through WM_GETOBJECT, events would cost time with
    // nobody to use them.
    if (!d.accessibleClients || !d.hWnd || !pControl) return;
    // The root stands for the window's client object itself. Other controls use their id negated,
    // so id 7 is sent as child -7 and stays apart from positive child indexes.
    LONG child = pControl == d.pRoot ? CHILDID_SELF : -pControl->GetAccessibleId();
    RaiseAccessibleEvent(dwEvent, d.hWnd, OBJID_CLIENT, child);
}

// True means the action was queued, not that it ran; it runs later from MessageHandler, which
// looks the control up by its id.
bool CPaintManagerUI::PostDefaultAction(CControlUI* pControl)
{
    Impl& d = *m_pImpl;
    if (!d.hWnd || !pControl || pControl->GetManager() != this) return false;
    // By id, not by pointer: the control may be gone when the message arrives.
    return ::PostMessageW(d.hWnd, DefaultActionMessage(), static_cast<WPARAM>(pControl->GetAccessibleId()), 0) != FALSE;
}

bool CPaintManagerUI::SetNextTabControl(bool bForward)
{
    Impl& d = *m_pImpl;
    if (!d.pRoot) return false;
    TabCollect collect;
    d.pRoot->FindControl(CollectTabStops, &collect, UIFIND_VISIBLE | UIFIND_ME_FIRST);
    auto& v = collect.controls;
    if (v.empty()) return false;
    auto it = std::find(v.begin(), v.end(), d.pFocus);
    size_t next;
    // With no focus, or a focus outside the tab stops, Tab starts at the first stop and Shift+Tab
    // at the last.
    if (it == v.end()) next = bForward ? 0 : v.size() - 1;
    else {
        size_t i = static_cast<size_t>(it - v.begin());
        // Wraps at both ends: with four stops, going back from 0 gives (0 + 4 - 1) % 4 = 3.
        next = bForward ? (i + 1) % v.size() : (i + v.size() - 1) % v.size();
    }
    v[next]->SetFocus();
    ScrollIntoView(v[next]);
    return true;
}

void CPaintManagerUI::ScrollIntoView(CControlUI* pControl)
{
    // Each scrolling container around the control, innermost first, brings it into its view;
    // a list scrolls through its body, so the body does it once for both.
    for (CControlUI* p = pControl ? pControl->GetParent() : nullptr; p; p = p->GetParent()) {
        auto* box = static_cast<CContainerUI*>(p->GetInterface(L"Container"));
        CScrollBarUI* bar = box && !p->GetInterface(L"List") ? box->GetVerticalScrollBar() : nullptr;
        // Containers without a visible vertical bar cannot scroll and are passed over; the walk
        // goes on to the ones around them.
        if (!bar || !bar->IsVisible()) continue;
        RECT view = box->GetPos();
        const RECT inset = box->GetInset();
        view.top += inset.top;
        view.bottom -= inset.bottom;
        // Read again for each container, as scrolling an inner one may have moved the control.
        const RECT rc = pControl->GetPos();
        SIZE pos = box->GetScrollPos();
        if (rc.top < view.top) pos.cy -= view.top - rc.top;
        else if (rc.bottom > view.bottom) pos.cy += std::min(rc.bottom - view.bottom, rc.top - view.top);
        else continue;
        box->SetScrollPos(pos);
    }
}

void CPaintManagerUI::SetCapture()
{
    if (m_pImpl->hWnd) ::SetCapture(m_pImpl->hWnd);
}

void CPaintManagerUI::ReleaseCapture()
{
    // The check keeps this from ending a capture that another window of the thread holds.
    if (IsCaptured()) ::ReleaseCapture();
}

bool CPaintManagerUI::IsCaptured() const
{
    return m_pImpl->hWnd && ::GetCapture() == m_pImpl->hWnd;
}

// The size is in pixels at 96 DPI, limited to 1 to 500 and scaled with the DPI in force at the
// call. An id already in use is replaced, which destroys its former font, so handles and TFontInfo
// pointers taken from it end there.
HFONT CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    Impl& d = *m_pImpl;
    LOGFONTW lf = DescribeFont(pStrFontName, ScaleValue(std::clamp(nSize, 1, 500)), bBold, bUnderline, bItalic);
    std::unique_ptr<Impl::FontEntry> entry(d.MakeFont(lf));
    if (!entry) return nullptr;
    // A negative id asks for the next free one: with fonts 0 and 3 present the new font becomes 4.
    if (id < 0) id = d.fonts.empty() ? 0 : d.fonts.rbegin()->first + 1;
    HFONT h = entry->info.hFont;
    d.fonts[id] = std::move(entry);
    return h;
}

HFONT CPaintManagerUI::GetFont(int id)
{
    TFontInfo* info = GetFontInfo(id);
    return info ? info->hFont : nullptr;
}

// An unknown id yields the default font, so null means that even the default could not be created.
TFontInfo* CPaintManagerUI::GetFontInfo(int id)
{
    Impl& d = *m_pImpl;
    auto it = d.fonts.find(id);
    if (it != d.fonts.end()) return &it->second->info;
    return GetDefaultFontInfo();
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    Impl::FontEntry* f = m_pImpl->Default();
    return f ? &f->info : nullptr;
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    Impl& d = *m_pImpl;
    LOGFONTW lf = DescribeFont(pStrFontName, ScaleValue(std::clamp(nSize, 1, 500)), bBold, bUnderline, bItalic);
    if (Impl::FontEntry* f = d.MakeFont(lf)) {
        // Variants made from the old default refer to its handle; keep them valid by keeping it.
        if (d.defaultFont) d.fonts.emplace(-1000 - static_cast<int>(d.fonts.size()), std::move(d.defaultFont));
        d.defaultFont.reset(f);
    }
}

int CPaintManagerUI::GetFontCount() const
{
    // Former defaults kept under negative keys are not counted.
    return static_cast<int>(std::count_if(m_pImpl->fonts.begin(), m_pImpl->fonts.end(), [](auto& f) { return f.first >= 0; }));
}

HFONT CPaintManagerUI::GetFontVariant(int id, bool bBold, bool bUnderline, bool bItalic)
{
    Impl& d = *m_pImpl;
    Impl::FontEntry* base = nullptr;
    auto it = d.fonts.find(id);
    base = it != d.fonts.end() ? it->second.get() : d.Default();
    if (!base) return nullptr;
    // The base font already has the wanted styles, so no second copy is made.
    if (base->info.bBold == bBold && base->info.bUnderline == bUnderline && base->info.bItalic == bItalic)
        return base->info.hFont;
    auto key = std::make_tuple(base->info.hFont, bBold, bUnderline, bItalic);
    auto found = d.fontVariants.find(key);
    if (found != d.fontVariants.end()) return found->second.Get();
    LOGFONTW lf = base->lf;
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = bUnderline;
    lf.lfItalic = bItalic;
    Handles::unique_hfont font(::CreateFontIndirectW(&lf));
    HFONT h = font.Get();
    // Text in the wrong style is better than none, so a failed creation falls back to the base
    // font. It is not cached, and a later call tries again.
    if (!h) return base->info.hFont;
    d.fontVariants.emplace(key, std::move(font));
    return h;
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap)
{
    return GetImageEx(bitmap);
}

namespace {
std::wstring ResolveImagePath(LPCTSTR bitmap)
{
    std::wstring path = bitmap;
    // With the resource path "C:\app\skin\", the name "img/a.png" becomes "C:\app\skin\img\a.png";
    // a full path is left where it points.
    if (::PathIsRelativeW(bitmap)) path = std::wstring(ResourcePath().GetData()) + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}
// Windows file names ignore case by default, so "A.png" and "a.png" should share one cache entry.
// The lower-case form serves as the key, while the file is loaded by its original spelling.
std::wstring CacheKey(const std::wstring& path)
{
    std::wstring key = path;
    ::CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}
} // namespace

// Loads an image once and answers from the cache afterwards. The cache owns the result; the
// pointer and its bitmap handle hold until RemoveImage or RemoveAllImages drops the entry.
const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask)
{
    Impl& d = *m_pImpl;
    if (!bitmap || !*bitmap) return nullptr;
    std::wstring path = ResolveImagePath(bitmap);
    std::wstring key = CacheKey(path);
    auto it = d.images.find(key);
    if (it != d.images.end()) return it->second ? &it->second->info : nullptr;
    auto entry = std::make_unique<Impl::ImageEntry>();
    entry->bitmap = CRenderEngine::LoadImageFile(path.c_str(), entry->info.nX, entry->info.nY, entry->info.bAlpha);
    if (!entry->bitmap) {
        d.images.emplace(key, nullptr); // remember the failure: no retry on every paint
        return nullptr;
    }
    entry->info.hBitmap = entry->bitmap.Get();
    // Taken before the move: the entry lives on the heap, so its address stays the same when the
    // map takes it over.
    const TImageInfo* info = &entry->info;
    d.images.emplace(key, std::move(entry));
    return info;
}

void CPaintManagerUI::RemoveImage(LPCTSTR bitmap)
{
    if (!bitmap) return;
    // Goes through the same path and key steps as loading, so any spelling that finds the image
    // also removes it. Removing a remembered failure allows a new attempt.
    m_pImpl->images.erase(CacheKey(ResolveImagePath(bitmap)));
}

void CPaintManagerUI::RemoveAllImages() { m_pImpl->images.clear(); }

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList)
{
    if (!pStrControlName || !pStrControlAttrList) return;
    CDuiString key(pStrControlName);
    // Control names are matched without regard to case; GetDefaultAttributeList lowers its
    // argument in the same way.
    key.MakeLower();
    m_pImpl->defaultAttributes[key.GetData()] = pStrControlAttrList;
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    if (!pStrControlName) return nullptr;
    CDuiString key(pStrControlName);
    key.MakeLower();
    auto it = m_pImpl->defaultAttributes.find(key.GetData());
    // The pointer leads into the stored string and ends with the entry's next change or removal.
    return it == m_pImpl->defaultAttributes.end() ? nullptr : it->second.GetData();
}

void CPaintManagerUI::RemoveAllDefaultAttributeList() { m_pImpl->defaultAttributes.clear(); }

SIZE CPaintManagerUI::GetInitSize() const { return m_pImpl->initSize; }

// The size is in unscaled units. It resizes the window only while no root is attached; later calls
// just store it.
void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    Impl& d = *m_pImpl;
    d.initSize = SIZE{std::clamp(cx, 0, 8000), std::clamp(cy, 0, 8000)};
    if (d.hWnd && !d.pRoot && d.initSize.cx > 0 && d.initSize.cy > 0)
        ::SetWindowPos(d.hWnd, nullptr, 0, 0, ScaleValue(d.initSize.cx), ScaleValue(d.initSize.cy),
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

RECT CPaintManagerUI::GetSizeBox() const { return m_pImpl->sizeBox; }
void CPaintManagerUI::SetSizeBox(const RECT& rc) { m_pImpl->sizeBox = rc; }
RECT CPaintManagerUI::GetCaptionRect() const { return m_pImpl->caption; }
void CPaintManagerUI::SetCaptionRect(const RECT& rc) { m_pImpl->caption = rc; }
SIZE CPaintManagerUI::GetRoundCorner() const { return m_pImpl->roundCorner; }
void CPaintManagerUI::SetRoundCorner(int cx, int cy) { m_pImpl->roundCorner = SIZE{std::max(cx, 0), std::max(cy, 0)}; }
SIZE CPaintManagerUI::GetMinInfo() const { return m_pImpl->minInfo; }
void CPaintManagerUI::SetMinInfo(int cx, int cy) { m_pImpl->minInfo = SIZE{std::max(cx, 0), std::max(cy, 0)}; }
SIZE CPaintManagerUI::GetMaxInfo() const { return m_pImpl->maxInfo; }
void CPaintManagerUI::SetMaxInfo(int cx, int cy) { m_pImpl->maxInfo = SIZE{std::max(cx, 0), std::max(cy, 0)}; }

void CPaintManagerUI::SetTransparent(int nOpacity)
{
    Impl& d = *m_pImpl;
    d.opacity = std::clamp(nOpacity, 0, 255);
    if (!d.hWnd) return;
    LONG ex = ::GetWindowLongW(d.hWnd, GWL_EXSTYLE);
    if (d.opacity < 255) {
        ::SetWindowLongW(d.hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(d.hWnd, 0, static_cast<BYTE>(d.opacity), LWA_ALPHA);
    }
}

int CPaintManagerUI::GetDPI() const { return m_pImpl->dpi; }

void CPaintManagerUI::SetDPI(int nDPI)
{
    m_pImpl->dpi = std::clamp(nDPI, 48, 960);
    NeedUpdate();
}

int CPaintManagerUI::ScaleValue(int nValue) const
{
    // MulDiv rounds to the nearest value: at 144 DPI 5 becomes 8, from 7.5.
    return m_pImpl->dpi == 96 ? nValue : MulDiv(nValue, m_pImpl->dpi, 96);
}

void CPaintManagerUI::NeedUpdate()
{
    // Once is enough until the next paint lays out: building a large tree asks for every
    // control it adds, and each invalidation is a call into the window system.
    if (m_pImpl->updateNeeded) return;
    m_pImpl->updateNeeded = true;
    Invalidate();
}

bool CPaintManagerUI::IsUpdateNeeded() const { return m_pImpl->updateNeeded; }

void CPaintManagerUI::Invalidate()
{
    if (m_pImpl->hWnd) ::InvalidateRect(m_pImpl->hWnd, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem)
{
    if (m_pImpl->hWnd) ::InvalidateRect(m_pImpl->hWnd, &rcItem, FALSE);
}

namespace {

// Counts nested message handling; removed controls are destroyed when it drops to zero.
class DepthGuard {
public:
    // The callback runs after the count has reached zero. When a handler causes another message to
    // the same window, the count goes 1, 2, 1, 0, and the cleanup waits for the outer handler's
    // exit.
    DepthGuard(int& depth, std::function<void()> onOutermostExit) : m_depth(depth), m_onExit(std::move(onOutermostExit)) { ++m_depth; }
    ~DepthGuard()
    {
        if (--m_depth == 0) m_onExit();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
    std::function<void()> m_onExit;
};

// A control takes clicks and keys only when it and every container around it are enabled.
bool TakesInput(CControlUI* pControl)
{
    for (CControlUI* p = pControl; p; p = p->GetParent())
        if (!p->IsEnabled()) return false;
    return pControl != nullptr;
}

TEventUI MakeEvent(int type, CControlUI* pSender, POINT pt, WPARAM wParam, LPARAM lParam)
{
    TEventUI ev;
    ev.Type = type;
    ev.pSender = pSender;
    ev.ptMouse = pt;
    ev.wParam = wParam;
    ev.lParam = lParam;
    ev.dwTimestamp = ::GetTickCount();
    // For mouse messages the low word of wParam holds the button and modifier flags; for other
    // events it is simply that message's low word.
    ev.wKeyState = static_cast<WORD>(wParam);
    return ev;
}

// The event is taken by value, so a handler's changes to it do not reach the caller.
void Deliver(CControlUI* pControl, TEventUI ev)
{
    if (pControl) pControl->Event(ev);
}

} // namespace

// Lays out if needed, then draws the tree into a bitmap and copies the dirty rectangle to the
// target, which avoids flicker. The layout covers the whole client area even when little is
// painted.
void CPaintManagerUI::PaintTo(HDC hDC, const RECT& rcPaint)
{
    Impl& d = *m_pImpl;
    if (!d.pRoot || !hDC) return;
    // Layout; "windowinit" may change the tree, so lay out again (bounded) before painting.
    for (int pass = 0; pass < 4 && (d.updateNeeded || d.firstLayout); ++pass) {
        RECT rcClient = {};
        if (d.hWnd) ::GetClientRect(d.hWnd, &rcClient);
        d.updateNeeded = false;
        d.pRoot->SetPos(rcClient, false);
        if (d.firstLayout) {
            // Cleared before "windowinit" is sent, so a handler that paints or pumps messages does
            // not cause a second one.
            d.firstLayout = false;
            SendNotify(d.pRoot, DUI_MSGTYPE_WINDOWINIT);
            if (!d.pRoot) return;
        }
    }
    RECT rcClient = {};
    ::GetClientRect(d.hWnd, &rcClient);
    // An empty client area still gets a bitmap of 1 by 1, since one without extent cannot be
    // created.
    int cx = std::max<LONG>(rcClient.right, 1), cy = std::max<LONG>(rcClient.bottom, 1);
    // The bitmap is kept between paints and rebuilt when the client size changes.
    if (!d.offscreen || d.offscreenSize.cx != cx || d.offscreenSize.cy != cy) {
        d.offscreenDC.Reset();
        void* bits = nullptr;
        d.offscreen = Handles::CreateTopDownDib(cx, cy, &bits);
        d.offscreenSize = SIZE{cx, cy};
    }
    if (!d.offscreen) {
        // Without memory for the bitmap, the tree is drawn straight to the target, which may
        // flicker but still shows the window.
        d.pRoot->DoPaint(hDC, rcPaint);
        return;
    }
    Handles::unique_hdc mem(::CreateCompatibleDC(hDC));
    // Declared after the DC, so it is destroyed first and the selection ends while the DC still
    // exists.
    Handles::select_object sel(mem.Get(), d.offscreen.Get());
    // Start from the window colour so areas no control paints look like a dialog.
    Handles::unique_hbrush bg(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
    ::FillRect(mem.Get(), &rcPaint, bg.Get());
    d.pRoot->DoPaint(mem.Get(), rcPaint);
    ::BitBlt(hDC, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top, mem.Get(),
             rcPaint.left, rcPaint.top, SRCCOPY);
}

bool CPaintManagerUI::ShowsFocusCues() const { return m_pImpl->focusCues; }

void CPaintManagerUI::SetFocusCues(bool bShow)
{
    Impl& d = *m_pImpl;
    if (d.focusCues == bShow) return;
    d.focusCues = bShow;
    // Only the focused control shows the mark, so it alone needs repainting.
    if (d.pFocus) d.pFocus->Invalidate();
}

// Sees keys headed for a native child before that child does. True means the key is used up; false
// lets the child have it. Tab moves the focus, while Enter and Escape are offered to the
// pre-message filters.
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    Impl& d = *m_pImpl;
    if (uMsg != WM_KEYDOWN) return false;
    SetFocusCues(true);
    // GetKeyState is negative while a key is down, so a value from 0 up means Shift is not pressed
    // and Tab goes forward.
    if (wParam == VK_TAB) return SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
    // A focused control that wants Enter for itself, such as an edit with several lines, gets it
    // before any filter can treat it as a default button.
    if (wParam == VK_RETURN && d.pFocus && (d.pFocus->GetControlFlags() & UIFLAG_WANTRETURN)) return false;
    if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        std::vector<IMessageFilterUI*> filters = d.preFilters;
        for (IMessageFilterUI* f : filters) {
            bool handled = false;
            lRes = f->MessageHandler(uMsg, wParam, lParam, handled);
            if (handled) return true;
        }
    }
    return false;
}

// Returns true when the message is finished and lRes is the answer; false leaves it to the
// window's own handling. Filters come first and can take any message, including the manager's
// private ones.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    Impl& d = *m_pImpl;
    if (!d.hWnd) return false;
    // Must exist before the filters and events run, since those may remove controls that are still
    // in use further up the stack.
    DepthGuard guard(d.depth, [&d] { d.FlushTrash(); });
    if (RunFilters(uMsg, wParam, lParam, lRes)) return true;
    if (uMsg == DeferredMessage()) {
        OnDeferred();
        return true;
    }
    if (uMsg == DefaultActionMessage()) {
        if (CControlUI* pControl = CControlAccessible::FindById(d.pRoot, static_cast<LONG>(wParam))) pControl->DoDefaultAction();
        return true;
    }
    // Meaningful for mouse messages only; other cases ignore it. The context menu and wheel
    // messages carry screen coordinates and convert them below.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    // Claiming the background as erased keeps the system from filling it first; PaintTo fills the
    // dirty area itself.
    case WM_ERASEBKGND: lRes = 1; return true;
    case WM_PAINT: return OnPaint();
    case WM_PRINTCLIENT: {
        RECT rc = {};
        ::GetClientRect(d.hWnd, &rc);
        PaintTo(reinterpret_cast<HDC>(wParam), rc);
        return true;
    }
    case WM_SIZE: OnSize(wParam); return false;
    case WM_TIMER: return OnTimer(wParam, lParam);
    case WM_MOUSEMOVE: OnMouseMove(pt, wParam, lParam); return true;
    case WM_MOUSEHOVER: OnMouseHover(pt, wParam, lParam); return true;
    case WM_MOUSELEAVE: OnMouseLeave(); return true;
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a button-down, so
    // it has to start a press in the same way.
    case WM_LBUTTONDBLCLK: SetFocusCues(false); return OnButtonDown(uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, wParam, lParam);
    case WM_LBUTTONUP: return OnButtonUp(pt, wParam, lParam);
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return false;
    case WM_RBUTTONDOWN: SetFocusCues(false); return DeliverAt(UIEVENT_RBUTTONDOWN, pt, wParam, lParam);
    case WM_CONTEXTMENU: ::ScreenToClient(d.hWnd, &pt); return DeliverAt(UIEVENT_CONTEXTMENU, pt, wParam, lParam);
    case WM_MOUSEWHEEL: {
        ::ScreenToClient(d.hWnd, &pt);
        // Only the direction is passed on: a delta of -120 becomes SB_LINEDOWN and +120 becomes
        // SB_LINEUP.
        WPARAM direction = MAKEWPARAM(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        // The wheel is delivered over disabled controls too, so the content around them can still
        // be scrolled.
        return DeliverAt(UIEVENT_SCROLLWHEEL, pt, direction, lParam, false);
    }
    case WM_SETCURSOR: return OnSetCursor(wParam, lParam, lRes);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: SetFocusCues(true); return OnKey(uMsg, wParam, lParam);
    case WM_KEYUP:
    case WM_CHAR: return OnKey(uMsg, wParam, lParam);
    case WM_COMMAND: return OnNativeCommand(wParam, lParam);
    case WM_GETOBJECT:
        // The object id is a 32-bit value, so lParam is cut to LONG before the comparison; on
        // 64-bit Windows its upper half may differ.
        if (static_cast<LONG>(lParam) != OBJID_CLIENT || !d.pRoot) return false;
        d.accessibleClients = true;
        if (!d.apartment) d.apartment = std::make_unique<Handles::com_apartment>();
        lRes = ::LresultFromObject(IID_IAccessible, wParam, d.pRoot->GetAccessible());
        return true;
    case WM_DESTROY:
        // Timers and tooltip are dealt with while the window still exists; false lets the window
        // go on with its own teardown.
        RemoveAllTimers();
        d.UpdateTooltip(nullptr);
        return false;
    default: return false;
    }
}

bool CPaintManagerUI::RunFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    Impl& d = *m_pImpl;
    // Pre-message filters are asked before ordinary ones. The first to report the message handled
    // ends the search, and lRes is written only then.
    for (auto* list : {&d.preFilters, &d.filters}) {
        std::vector<IMessageFilterUI*> filters = *list; // a filter may remove itself
        for (IMessageFilterUI* f : filters) {
            bool handled = false;
            LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
            if (handled) {
                lRes = r;
                return true;
            }
        }
    }
    return false;
}

void CPaintManagerUI::OnDeferred()
{
    Impl& d = *m_pImpl;
    // Cleared first, so work requested by the handlers below can post a new message.
    d.deferredPosted = false;
    // If a WM_PAINT came earlier, it has already done the first layout and sent "windowinit", and
    // this step is skipped.
    if (d.pRoot && d.firstLayout) {
        Handles::unique_window_dc dc(d.hWnd);
        RECT rc = {};
        ::GetClientRect(d.hWnd, &rc);
        PaintTo(dc.Get(), rc);
    }
    while (!d.asyncNotify.empty()) {
        TNotifyUI msg = d.asyncNotify.front();
        // Taken out before sending, because a handler may queue more messages or reap controls,
        // and both change the queue. Messages queued meanwhile are sent in this same loop.
        d.asyncNotify.pop_front();
        SendNotify(msg, false);
    }
}

bool CPaintManagerUI::OnPaint()
{
    Impl& d = *m_pImpl;
    if (!d.pRoot) return false;
    RECT rcUpdate = {};
    if (!::GetUpdateRect(d.hWnd, &rcUpdate, FALSE)) {
        // WM_PAINT keeps coming until the window is validated, so the paint cycle must run even
        // when there is nothing to draw.
        Handles::unique_paint ps(d.hWnd); // validates
        return true;
    }
    Handles::unique_paint ps(d.hWnd);
    PaintTo(ps.Get(), ps.Info().rcPaint);
    return true;
}

void CPaintManagerUI::OnSize(WPARAM wParam)
{
    Impl& d = *m_pImpl;
    if (!d.pRoot) return;
    // The layout itself waits for the next paint, so a quick run of size messages leads to few
    // layouts.
    d.pRoot->NeedUpdate();
    if (d.roundCorner.cx > 0 && d.roundCorner.cy > 0 && wParam != SIZE_MINIMIZED) {
        RECT rcWnd;
        ::GetWindowRect(d.hWnd, &rcWnd);
        // The system owns a region given to SetWindowRgn.
        HRGN rgn = ::CreateRoundRectRgn(0, 0, rcWnd.right - rcWnd.left + 1, rcWnd.bottom - rcWnd.top + 1, d.roundCorner.cx, d.roundCorner.cy);
        ::SetWindowRgn(d.hWnd, rgn, TRUE);
    }
}

bool CPaintManagerUI::OnTimer(WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    for (const auto& t : d.timers) {
        if (t.uWinTimer == wParam) {
            Deliver(t.pSender, MakeEvent(UIEVENT_TIMER, t.pSender, d.lastMouse, t.nLocalID, lParam));
            // Leaves the loop at once: the handler may have set or killed timers, and then neither
            // the iterator nor t may be used.
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::OnMouseMove(POINT pt, WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    // Windows tracks a leave or hover once per request, so tracking is requested again after
    // either message has arrived.
    if (!d.mouseTracking) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, d.hWnd, HOVER_DEFAULT};
        d.mouseTracking = ::TrackMouseEvent(&tme) != FALSE;
    }
    d.lastMouse = pt;
    CControlUI* pNew = FindControl(pt);
    // While a press lasts the pressed control keeps the mouse (a dragged thumb may leave its bar).
    if (pNew != d.pHover && !d.pEventClick) {
        CControlUI* old = d.pHover;
        d.pHover = pNew;
        if (old) Deliver(old, MakeEvent(UIEVENT_MOUSELEAVE, old, pt, wParam, lParam));
        // The leave handler may have removed the new hover control, and ReapObjects would then
        // have cleared pHover; so the member is read again instead of using pNew.
        if (d.pHover) Deliver(d.pHover, MakeEvent(UIEVENT_MOUSEENTER, d.pHover, pt, wParam, lParam));
        d.UpdateTooltip(d.pHover);
    }
    // Chosen after the enter and leave events, which may have changed both pointers.
    CControlUI* target = d.pEventClick ? d.pEventClick : d.pHover;
    if (target) Deliver(target, MakeEvent(UIEVENT_MOUSEMOVE, target, pt, wParam, lParam));
}

void CPaintManagerUI::OnMouseHover(POINT pt, WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    d.mouseTracking = false; // hover tracking ends with the message; the next move restarts it
    CControlUI* pControl = FindControl(pt);
    // A hover counts only for the control that has already received its enter event.
    if (pControl && pControl == d.pHover) Deliver(pControl, MakeEvent(UIEVENT_MOUSEHOVER, pControl, pt, wParam, lParam));
}

void CPaintManagerUI::OnMouseLeave()
{
    Impl& d = *m_pImpl;
    d.mouseTracking = false;
    // During a press the pressed control stays hovered; the button-up or the loss of capture
    // settles the state.
    if (!d.pHover || d.pEventClick) return;
    CControlUI* old = d.pHover;
    d.pHover = nullptr;
    Deliver(old, MakeEvent(UIEVENT_MOUSELEAVE, old, d.lastMouse, 0, 0));
    d.UpdateTooltip(nullptr);
}

bool CPaintManagerUI::OnButtonDown(int type, POINT pt, WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    // Takes the system focus back from a native child such as an edit, so that the following keys
    // reach this window.
    if (::GetFocus() != d.hWnd) ::SetFocus(d.hWnd);
    d.lastMouse = pt;
    CControlUI* pControl = FindControl(pt);
    if (!pControl) return false;
    if (!TakesInput(pControl)) return true; // a disabled control swallows the press
    d.pEventClick = pControl;
    // With the capture, the button-up arrives here even if the pointer has left the window.
    SetCapture();
    if (pControl->GetControlFlags() & UIFLAG_TABSTOP) pControl->SetFocus();
    if (d.pEventClick != pControl) return true; // removed while taking the focus
    Deliver(pControl, MakeEvent(type, pControl, pt, wParam, lParam));
    return true;
}

bool CPaintManagerUI::OnButtonUp(POINT pt, WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    d.lastMouse = pt;
    CControlUI* pClick = d.pEventClick;
    d.pEventClick = nullptr; // before releasing: WM_CAPTURECHANGED must not see a press
    ReleaseCapture();
    if (!pClick) return false;
    // Only a release over the control that took the press counts as a button-up, and
    // only while it still takes input (the press may have disabled it).
    if (FindControl(pt) == pClick && TakesInput(pClick)) {
        Deliver(pClick, MakeEvent(UIEVENT_BUTTONUP, pClick, pt, wParam, lParam));
    } else {
        // The control is told the mouse has left, so hover must not still point to it; the next
        // move then sends a proper enter event to whatever lies under the pointer.
        if (d.pHover == pClick) d.pHover = nullptr;
        Deliver(pClick, MakeEvent(UIEVENT_MOUSELEAVE, pClick, pt, wParam, lParam));
    }
    return true;
}

// Another window took the mouse during a press, so no button-up will follow. The press is
// cancelled with a leave event and no click. A capture that stays with this window is ignored.
void CPaintManagerUI::OnCaptureChanged(HWND hNewCapture)
{
    Impl& d = *m_pImpl;
    if (!d.pEventClick || hNewCapture == d.hWnd) return;
    CControlUI* pClick = d.pEventClick;
    d.pEventClick = nullptr;
    Deliver(pClick, MakeEvent(UIEVENT_MOUSELEAVE, pClick, d.lastMouse, 0, 0));
}

bool CPaintManagerUI::DeliverAt(int type, POINT pt, WPARAM wParam, LPARAM lParam, bool bNeedsInput)
{
    CControlUI* pControl = FindControl(pt);
    if (!pControl) return false;
    if (!bNeedsInput || TakesInput(pControl)) Deliver(pControl, MakeEvent(type, pControl, pt, wParam, lParam));
    // A disabled control still counts as hit, so the message ends here and does not pass to the
    // window.
    return true;
}

bool CPaintManagerUI::OnSetCursor(WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    Impl& d = *m_pImpl;
    if (LOWORD(lParam) != HTCLIENT) return false;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(d.hWnd, &pt);
    CControlUI* pControl = FindControl(pt);
    // Controls without the flag leave the cursor to the window's default handling.
    if (!pControl || !(pControl->GetControlFlags() & UIFLAG_SETCURSOR)) return false;
    Deliver(pControl, MakeEvent(UIEVENT_SETCURSOR, pControl, pt, wParam, lParam));
    // TRUE tells the system that the cursor is set, so it does not put back the class cursor.
    lRes = TRUE;
    return true;
}

bool CPaintManagerUI::OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Impl& d = *m_pImpl;
    // Tab is used for navigation before the focused control could see it, and is consumed even
    // when there are no tab stops.
    if (uMsg == WM_KEYDOWN && wParam == VK_TAB) {
        SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    if (!d.pFocus) return false;
    // A focused control that has been disabled, or sits in a disabled container, swallows the key.
    if (!TakesInput(d.pFocus)) return true;
    int type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : uMsg == WM_CHAR ? UIEVENT_CHAR : UIEVENT_SYSKEY;
    TEventUI ev = MakeEvent(type, d.pFocus, d.lastMouse, wParam, lParam);
    // For key-down and key-up this is a virtual key code; for WM_CHAR it is the typed character.
    ev.chKey = static_cast<TCHAR>(wParam);
    Deliver(d.pFocus, ev);
    return true;
}

bool CPaintManagerUI::OnNativeCommand(WPARAM wParam, LPARAM lParam)
{
    HWND hChild = reinterpret_cast<HWND>(lParam);
    // Menus and accelerators also send WM_COMMAND but with no window handle, and they are left to
    // the window.
    if (!hChild) return false;
    // The property on the native child leads back to the control it belongs to; children without
    // it are not handled here.
    auto* pControl = static_cast<CControlUI*>(::GetPropW(hChild, kControlProp));
    auto* pEdit = pControl ? static_cast<CEditUI*>(pControl->GetInterface(L"Edit")) : nullptr;
    if (!pEdit) return false;
    // The high word is the notification code the native edit sent.
    pEdit->OnNativeCommand(HIWORD(wParam));
    return true;
}

} // namespace DuiLib
