/*
 * Runs the detail window of one activity, from its creation until it deletes itself. On the
 * window-init notification it fetches the activity from the channel service, merges the history,
 * shows the validity, builds tab pages for the page kinds that have records, and reports reading
 * and completion. These steps share m_activity and m_pages and depend on their order. Later clicks
 * on the options switch pages, and dropped files are offered to the control under the pointer and
 * then to its parents. A close that arrives while the window is handling a message is put off.
 */
#include "window/DetailWindow.h"
#include "window/ControlClass.h"
#include "window/CompletionReport.h"
#include "window/HistoryMerge.h"
#include "window/IFileDropTarget.h"
#include "window/ModalOwner.h"
#include "window/PageSkin.h"
#include "window/PluginControls.h"
#include "window/ValidityLine.h"
#include "window/WindowClasses.h"
#include "window/WindowStyles.h"
#include "pages/IPage.h"
#include "pages/PageTable.h"
#include "reader/CQuillbox.h"
#include "data/Records.h"
#include "BaseLib/CLog.h"
#include <shellapi.h>
#include <cwchar>

using namespace DuiLib;

namespace {

// EnumThreadWindows hands its callback a single LPARAM, so the owner to look for and the results
// travel together.
struct OwnedSearch {
    HWND hOwner;
    std::vector<HWND> lstOwned;
};

BOOL CALLBACK CollectOwned(HWND hCandidate, LPARAM param)
{
    auto* pSearch = reinterpret_cast<OwnedSearch*>(param);
    // Only direct ownership counts: a window owned by one of the owned windows is not collected.
    if (::GetWindow(hCandidate, GW_OWNER) == pSearch->hOwner) pSearch->lstOwned.push_back(hCandidate);
    return TRUE;
}

// The top-level windows of this thread that hWnd owns.
std::vector<HWND> OwnedWindows(HWND hWnd)
{
    OwnedSearch search{hWnd, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectOwned, reinterpret_cast<LPARAM>(&search));
    // The handles are gathered first, so the caller hides and closes windows after the enumeration
    // has ended, not during it.
    return search.lstOwned;
}

// The channel service takes activity and task identifiers as text. The returned temporary lives
// until the end of the call it is passed to.
BaseLib::CTString Decimal(int value)
{
    BaseLib::CTString text;
    text.Format(L"%d", value);
    return text;
}

} // namespace

// Members are initialised in declaration order, whatever the order written here, so m_pChannelDll
// has to stay declared before m_pProxy, which is read from it. A null proxy is accepted at this
// point and makes Initialize close the window.
DetailWindow::DetailWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId)
    : m_pChannelDll(ChannelRef::Load()),
      m_nActivity(activityNumber),
      m_pProxy(m_pChannelDll.GetProxy()),
      m_pReader(reader),
      m_strActivityId(activityId ? activityId : L"")
{
}

DetailWindow::~DetailWindow() = default;

void DetailWindow::ShowAndActivate()
{
    ShowWindow(true, true);
    ::SetForegroundWindow(m_hWnd);
    ::SetActiveWindow(m_hWnd);
}

void DetailWindow::RequestClose(UINT code)
{
    if (m_nHandling > 0) DeferClose(code);
    else Close(code);
}

// An action of this window waits in a modal loop. Destroying the window now would destroy
// the modal windows it owns under that action, and a transfer cannot be abandoned half-way.
// So the activity leaves the screen at once and closes once the action has returned:
// windows that wait for the user (the file box, a question, the editor) are closed, which
// answers them as giving up; a transfer's window, which ignores a close until its worker
// has posted, is hidden and lets the transfer finish, its outcome kept in the row's record
// and reported to the service as usual. From now on nothing more of this activity appears
// (CModalOwner::MayShow): no further box, question, editor or transfer, no file opened.
void DetailWindow::DeferClose(UINT code)
{
    // The first request fixes the result code: after a deferred close with 1, another with 2
    // leaves m_nPendingCloseCode at 1.
    if (!m_bClosePending) {
        m_bClosePending = true;
        m_nPendingCloseCode = code;
    }
    // Marked before the owned windows are asked to close, so an action that resumes when its box
    // goes away already finds this window closing.
    CModalOwner::MarkClosing(m_hWnd);
    // The close is posted rather than sent, so the modal loop of each owned window picks it up
    // instead of it running inside this call.
    for (HWND hOwned : OwnedWindows(m_hWnd)) {
        ::ShowWindow(hOwned, SW_HIDE);
        ::PostMessageW(hOwned, WM_CLOSE, 0, 0);
    }
    ShowWindow(false, false);
}

LRESULT DetailWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // m_nHandling is above zero while an outer HandleMessage call of this window is still on the
    // stack, as it is during a modal loop started by an action. Returning 0 keeps WM_CLOSE from
    // the default handling, which would destroy the window.
    if (uMsg == WM_CLOSE && m_nHandling > 0) {
        DeferClose(static_cast<UINT>(wParam));
        return 0;
    }
    if (uMsg == WM_NCDESTROY) CModalOwner::ForgetClosing(m_hWnd);
    struct Handling {
        int& nCount;
        explicit Handling(int& n) : nCount(n) { ++nCount; }
        ~Handling() { --nCount; }
    };
    LRESULT lRes = 0;
    {
        Handling handling(m_nHandling);
        lRes = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    }
    if (m_nHandling == 0 && m_bClosePending && uMsg != WM_NCDESTROY && ::IsWindow(m_hWnd)) {
        m_bClosePending = false;
        Close(m_nPendingCloseCode);
    }
    return lRes;
}

HWND DetailWindow::GetHWND() const
{
    return m_hWnd;
}

// The null pointer is what later code tests: OnFinalMessage then reports to nobody, and an
// Initialize that has not run yet leaves out the history.
void DetailWindow::DetachReader()
{
    m_pReader = nullptr;
}

LPCTSTR DetailWindow::GetWindowClassName() const
{
    return kDetailWindowClass;
}

UINT DetailWindow::GetClassStyle() const
{
    return CS_DBLCLKS;
}

CDuiString DetailWindow::GetSkinFolder()
{
    return L"skin";
}

CDuiString DetailWindow::GetSkinFile()
{
    return L"Quillbox/BusinessActivityDetail.xml";
}

void DetailWindow::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The reader is told while this object and its identifier still exist. The deletion has to
    // stay last, because no member may be touched after it.
    if (m_pReader) m_pReader->OnWindowFinal(this, m_strActivityId);
    delete this;
}

HWND DetailWindow::CreateNativeWindow()
{
    return Create(nullptr, L"信息报送", kPluginWindowStyle, kPluginWindowExStyle, 0, 0, 0, 0);
}

LRESULT DetailWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    // Everything else goes on to the paint manager and the default handling.
    if (uMsg == WM_DROPFILES) {
        // The drop handle becomes owned here, so it is released on every way out of OnDropFiles.
        OnDropFiles(Handles::unique_hdrop(reinterpret_cast<HDROP>(wParam)));
        bHandled = TRUE;
    }
    return 0;
}

void DetailWindow::OnDropFiles(Handles::unique_hdrop hDrop)
{
    if (!hDrop) return;
    POINT pt{};
    ::DragQueryPoint(hDrop.Get(), &pt);
    std::vector<BaseLib::CTString> paths;
    const UINT nCount = ::DragQueryFileW(hDrop.Get(), 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        // The length excludes the terminator: a path of 20 characters gets a buffer of 21, and the
        // second call must return 20 for the path to be kept.
        const UINT nLength = ::DragQueryFileW(hDrop.Get(), i, nullptr, 0);
        if (nLength == 0) continue;
        std::vector<wchar_t> path(nLength + 1, L'\0');
        if (::DragQueryFileW(hDrop.Get(), i, path.data(), nLength + 1) == nLength) paths.emplace_back(path.data());
    }
    // The shell's handle is given back before any message box of a target runs.
    hDrop.Reset();
    if (paths.empty()) return;
    // The search starts at the innermost control under the drop point and climbs until a target
    // accepts. A target that returns false passes the files on to its ancestors.
    for (CControlUI* control = m_PaintManager.FindControl(pt); control; control = control->GetParent()) {
        // GetInterface returns an untyped pointer, so a control must answer this name with a
        // pointer already converted to IFileDropTarget; otherwise the cast yields a wrong address.
        auto* target = static_cast<IFileDropTarget*>(control->GetInterface(kFileDropTargetInterface));
        if (target && target->OnFilesDropped(pt, paths)) return;
    }
}

LRESULT DetailWindow::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Copied because m_hWnd cannot be read any more once this object is gone.
    HWND hwnd = m_hWnd;
    WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
    // SC_CLOSE may have destroyed the window, and with it this object.
    if (!::IsWindow(hwnd) || ::IsIconic(hwnd)) return 0;
    auto* maximize = FindControl<CButtonUI>(L"BtnMax", L"ButtonUI");
    auto* restore = FindControl<CButtonUI>(L"BtnReset", L"ButtonUI");
    if (maximize && restore) {
        bool zoomed = ::IsZoomed(hwnd) != FALSE;
        maximize->SetVisible(!zoomed);
        restore->SetVisible(zoomed);
    }
    return 0;
}

// The class name must be the one that belongs to T; the compiler cannot check the pair. A missing
// control and one of another class both give null.
template <typename T>
T* DetailWindow::FindControl(LPCTSTR name, LPCTSTR className)
{
    CControlUI* control = m_PaintManager.FindControl(name);
    return HasClass(control, className) ? static_cast<T*>(control) : nullptr;
}

CControlUI* DetailWindow::CreateControl(LPCTSTR pstrClass)
{
    if (CControlUI* control = CreatePluginControl(pstrClass)) return control;
    return WindowImplBase::CreateControl(pstrClass);
}

void DetailWindow::Notify(TNotifyUI& msg)
{
    if (!msg.pSender) return;
    try {
        if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
            Initialize();
        } else if (msg.sType == DUI_MSGTYPE_CLICK) {
            SelectPageFor(msg.pSender->GetName());
        }
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"DetailWindow::Notify", __LINE__, L"%s", L"notification failed");
        // A window that could not set itself up closes, as when its fetch fails.
        if (msg.sType == DUI_MSGTYPE_WINDOWINIT) Close(0);
    }
}

void DetailWindow::SelectPageFor(LPCTSTR optionName)
{
    if (!m_pMainArea) return;
    std::size_t count = 0;
    const PageKind* kinds = GetPageKinds(count);
    // m_pages runs parallel to the page kinds but is empty until BuildPages, so an earlier click
    // finds nothing to select.
    for (std::size_t i = 0; i < count && i < m_pages.size(); ++i) {
        if (!m_pages[i] || wcscmp(optionName, kinds[i].pstrOption) != 0) continue;
        // The tab index is looked up because kinds without a page take no tab: if only kinds 0 and
        // 2 have pages, kind 2 sits at tab index 1.
        int index = m_pMainArea->GetItemIndex(m_pages[i]->GetControl());
        if (index >= 0) m_pMainArea->SelectItem(index, true);
        return;
    }
}

void DetailWindow::Initialize()
{
    // The window works without its taskbar icon; nothing to tell the user.
    static_cast<void>(m_taskbarIcon.Initialize(m_hWnd));
    m_pMainArea = FindControl<CTabLayoutUI>(L"main_area", L"TabLayoutUI");
    if (!m_pMainArea || !SubscribeWindowButtons()) {
        Close(0);
        return;
    }
    if (!m_pProxy || !m_pProxy->GetActivityInfo(m_nActivity, &m_activity)) {
        Close(0);
        return;
    }
    if (auto* title = FindControl<CLabelUI>(L"actTitle", L"LabelUI")) {
        title->SetText(m_activity.m_strTitle);
        title->SetToolTip(m_activity.m_strTitle);
    }
    // Has to come before BuildPages, which decides from the records in m_activity which pages
    // exist. The merge needs the reader's requirement queries, so a detached window goes without
    // it.
    if (m_pReader) MergeHistory();
    if (!ShowValidity()) {
        Close(0);
        return;
    }
    BuildPages();
    SelectFirstPage();
    ReportRead();
    // Needs the pages built: with m_pages still empty each page would count as absent, and the
    // activity would be reported as all done.
    UpdateCompletion();
}

bool DetailWindow::SubscribeWindowButtons()
{
    CButtonUI* buttons[] = {
        FindControl<CButtonUI>(L"BtnClose", L"ButtonUI"),
        FindControl<CButtonUI>(L"BtnMin", L"ButtonUI"),
        FindControl<CButtonUI>(L"BtnMax", L"ButtonUI"),
        FindControl<CButtonUI>(L"BtnReset", L"ButtonUI"),
    };
    // All four buttons are checked before the first is subscribed, so a skin that lacks one leaves
    // no handler attached.
    for (CButtonUI* button : buttons) {
        if (!button) return false;
    }
    for (CButtonUI* button : buttons) button->OnEvent += MakeDelegate(this, &DetailWindow::OnWindowButtonEvent);
    return true;
}

bool DetailWindow::OnWindowButtonEvent(void* param)
{
    auto* event = static_cast<TEventUI*>(param);
    if (!event) return false;
    // Returning true lets the button carry on with its own handling of the event, which it needs
    // for its pressed and hover states.
    if (event->Type != UIEVENT_BUTTONUP || !event->pSender) return true;
    try {
        CDuiString name = event->pSender->GetName();
        if (name == L"BtnMax") {
            // Going through WM_SYSCOMMAND brings the change to OnSysCommand, which swaps the
            // maximise and restore buttons.
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else if (name == L"BtnReset") {
            SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        } else if (name == L"BtnMin") {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (name == L"BtnClose") {
            // The pages hear of the close while their rows and controls still exist; Close only
            // posts its request.
            NotifyPagesClosing();
            Close(0);
        }
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"DetailWindow::OnWindowButtonEvent", __LINE__, L"%s", L"button failed");
    }
    return true;
}

// Requires both the reader and the proxy; Initialize has checked them before it calls this.
void DetailWindow::MergeHistory()
{
    int unread = 0;
    BaseLib::CList<CUploadHistoryInfo> history;
    BaseLib::CList<CDownLoadFileInfo> downloads;
    // The result is not checked: whatever the service put into the lists is merged.
    static_cast<void>(m_pProxy->QueryHistory(m_activity.m_nContextId, m_activity.m_strContextText,
                                             m_activity.m_nContextCode, &unread, &history, &downloads));
    HistoryMerge(m_activity, m_pReader->GetRequirementQueries(), *m_pProxy).Merge(history, downloads);
}

bool DetailWindow::ShowValidity()
{
    auto* valid = FindControl<CHorizontalLayoutUI>(L"valid", L"HorizontalLayoutUI");
    if (!valid) return false;
    CControlUI* state = valid->FindSubControl(L"state");
    CControlUI* over = valid->FindSubControl(L"over");
    CControlUI* datetime = valid->FindSubControl(L"datetime");
    CControlUI* show = m_PaintManager.FindControl(L"show");
    if (!state || !over || !HasClass(datetime, L"LabelUI") || !show) return false;

    over->SetVisible(false);
    ValidityLine line(m_activity.m_strStartDate, m_activity.m_strEndDate, m_activity.m_bValid != 0,
                      ValidityLine::Today());
    // The dates and validity as ValidityLine works them out replace the service's values, so the
    // pages built afterwards see the same ones as the header.
    m_activity.m_strStartDate = line.GetStartDate().c_str();
    m_activity.m_strEndDate = line.GetEndDate().c_str();
    m_activity.m_bValid = line.IsValid();
    // Without a stamp image the control keeps the background its skin gave it. It becomes visible
    // further down, and only for an activity that is not valid.
    if (const wchar_t* stamp = ValidityLine::StampImage(line.GetStamp())) over->SetBkImage(stamp);

    datetime->SetText(line.GetPeriodText().c_str());
    show->SetText(m_activity.m_strContent);
    state->SetText(line.GetStateText());
    if (!line.IsValid()) over->SetVisible(true);
    return true;
}

void DetailWindow::BuildPages()
{
    std::size_t count = 0;
    const PageKind* kinds = GetPageKinds(count);
    // One slot for each page kind, null where there is no page. SelectPageFor and UpdateCompletion
    // rely on the slots keeping the index of their kind.
    m_pages.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        const PageKind& kind = kinds[i];
        std::unique_ptr<IPage> page;
        // A kind without a factory or without records still goes through AddPage with a null page,
        // which hides its option.
        if (kind.pfnCreate && kind.pfnHasRecords(m_activity)) page = kind.pfnCreate(*this);
        m_pages[i] = AddPage(std::move(page), kind.pstrOption);
    }

    int height = m_pMainArea->GetFixedHeight();
    for (int i = 0; i < m_pMainArea->GetCount(); ++i) {
        if (CControlUI* page = m_pMainArea->GetItemAt(i)) page->SetFixedHeight(height, true);
    }
}

IPage* DetailWindow::AddPage(std::unique_ptr<IPage> page, LPCTSTR optionName)
{
    auto* option = FindControl<COptionUI>(optionName, L"OptionUI");
    // A successful Add hands the control to the tab layout, so the page is released from its
    // unique_ptr and the returned pointer is only borrowed. If Add fails, the page is deleted here
    // and its option hidden.
    const bool bAdded = page && m_pMainArea->Add(page->GetControl());
    if (option) option->SetVisible(bAdded);
    return bAdded ? page.release() : nullptr;
}

void DetailWindow::BuildPageSkin(CContainerUI* pPage, LPCTSTR pstrSkinFile)
{
    AddPageSkin(pPage, pstrSkinFile, this, &m_PaintManager);
}

void DetailWindow::SelectFirstPage()
{
    if (m_pMainArea->GetCount() == 0) {
        m_pMainArea->SetBkImage(L"Quillbox/nonfiles.png");
        return;
    }
    if (auto* header = FindControl<CHorizontalLayoutUI>(L"main_header", L"HorizontalLayoutUI")) {
        // Marks the first visible option, while the tab shown below is item 0, the first page
        // added. The two match only while the skin lists its options in the order of the page
        // kinds.
        for (int i = 0; i < header->GetCount(); ++i) {
            CControlUI* item = header->GetItemAt(i);
            if (!item || !item->IsVisible()) continue;
            if (auto* option = static_cast<COptionUI*>(item->GetInterface(L"Option"))) option->Selected(true);
            break;
        }
    }
    m_pMainArea->SelectItem(0, true);
}

void DetailWindow::ReportRead()
{
    // An activity the service already has as read is neither marked nor reported again.
    if (m_activity.m_bRead) return;
    m_pProxy->MarkRead(Decimal(m_nActivity), 1);
    m_pProxy->ReportEvent(m_activity.m_nContextId, m_activity.m_strContextText, nullptr, kEventOpened,
                          m_activity.m_nContextCode);
}

void DetailWindow::UpdateCompletion()
{
    if (!m_pProxy) return;
    std::size_t count = 0;
    const PageKind* kinds = GetPageKinds(count);
    std::vector<int> states;
    for (std::size_t i = 0; i < count; ++i) {
        if (!kinds[i].bCountsForCompletion) continue;
        IPage* page = i < m_pages.size() ? m_pages[i] : nullptr;
        // A counted kind without a page is passed as absent, not as nothing done: a finished page
        // beside a missing one, {2, -1}, gives all done, while {2, 0} gives partly.
        states.push_back(page ? page->GetCompletionState() : kCompletionAbsent);
    }
    CompletionReport report = CombineCompletion(states);
    m_activity.m_nCompletion = report.nCompletion;
    m_pProxy->ReportCompletion(Decimal(m_activity.m_nTaskId), report.nCode);
    // No earlier result is remembered, so the event follows each call that finds everything done.
    if (report.bDoneEvent) {
        m_pProxy->ReportEvent(m_activity.m_nContextId, m_activity.m_strContextText, nullptr,
                              kEventActivityDone, m_activity.m_nContextCode);
    }
}

void DetailWindow::NotifyPagesClosing()
{
    // A page may remove rows while it closes, but never itself: the pages stay until the
    // window's controls are destroyed.
    for (IPage* page : m_pages) {
        // Slots of kinds that got no page are null.
        if (page) page->OnClosing();
    }
}
