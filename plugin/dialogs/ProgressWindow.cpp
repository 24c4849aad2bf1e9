#include "dialogs/ProgressWindow.h"
#include "window/ControlClass.h"

#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "data/CDownLoadFileInfo.h"
#include "data/CFormFileInfo.h"
#include "data/CUploadFileInfo.h"
#include "dialogs/CRecordClaim.h"
#include "reader/ChannelRef.h"
#include "reader/IChannelProxy.h"
#include "window/WindowClasses.h"
#include "window/WindowStyles.h"

#include <objbase.h>
#include <vector>

using namespace DuiLib;

namespace {

const wchar_t kTag[] = L"ProgressWindow";

LONGLONG Now()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Waits for the thread to end while still answering messages sent to this thread, so a
// worker that sends to a window of ours cannot deadlock with us.
void WaitAnsweringSentMessages(HANDLE hThread)
{
    for (;;) {
        DWORD wait = MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (wait != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

} // namespace

ProgressWindow::ProgressWindow(CDownLoadFileInfo* pInfo, int nContextCode)
    : m_nContextCode(nContextCode), m_pDownloadInfo(pInfo)
{
}

ProgressWindow::ProgressWindow(CFormFileInfo* pInfo, int nContextCode)
    : m_nContextCode(nContextCode), m_pFormInfo(pInfo)
{
}

ProgressWindow::ProgressWindow(CUploadFileInfo* pInfo, int nContextCode)
    : m_nContextCode(nContextCode), m_pUploadInfo(pInfo)
{
}

ProgressWindow::ProgressWindow(int nContextId, const wchar_t* pszContextText, int nContextCode)
    : m_lstUploadBatch(false), m_lstFormBatch(false), m_strContextText(pszContextText),
      m_nContextId(nContextId), m_nContextCode(nContextCode)
{
}

ProgressWindow::~ProgressWindow()
{
    // Normally the worker has posted by now and touches nothing of ours any more; if the
    // modal loop ended some other way, wait until it cannot.
    if (m_hThread && IsTransferRunning()) WaitAnsweringSentMessages(m_hThread.Get());
}

int ProgressWindow::RunModal(const CModalOwner& owner)
{
    if (m_bRan) return kTransferFailed;
    m_bRan = true;
    if (!owner.MayShow()) return kTransferFailed;
    CRecordClaim claim;
    try {
        std::vector<const void*> records = {m_pDownloadInfo, m_pFormInfo, m_pUploadInfo};
        for (int i = 0; i < m_lstUploadBatch.GetSize(); ++i) records.push_back(m_lstUploadBatch.GetAt(i));
        for (int i = 0; i < m_lstFormBatch.GetSize(); ++i) records.push_back(m_lstFormBatch.GetAt(i));
        if (!claim.Take(records)) {
            CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"a record is busy in another transfer");
            return kTransferFailed;
        }
    } catch (...) {
        return kTransferFailed;
    }
    if (!Create(owner.Get(), L"正在下载...", kPluginWindowStyle, kPluginWindowExStyle, 0, 0, 0, 0, nullptr)) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"window not created (error %lu)", GetLastError());
        return kTransferFailed;
    }
    CenterWindow();
    ShowModal();
    if (IsTransferRunning()) FinishAbandonedTransfer();
    m_llReturnedAt = Now();
    return m_nResult == 1 ? kTransferSucceeded : kTransferFailed;
}

// The modal loop ended before the worker's message arrived (a WM_QUIT, or the window
// destroyed from outside): take the worker's own answer once it has ended, and make sure
// no window is left whose procedure would reach this object later.
void ProgressWindow::FinishAbandonedTransfer()
{
    if (m_hThread) {
        WaitAnsweringSentMessages(m_hThread.Get());
        m_nResult = m_bWorkerSucceeded ? 1 : 0;
    } else {
        m_nResult = 0;
    }
    if (::IsWindow(m_hWnd)) Handles::DestroyWindowHandle(m_hWnd);
}

bool ProgressWindow::IsRecordBusy(const void* pRecord)
{
    return CRecordClaim::IsBusy(pRecord);
}

double ProgressWindow::GetCloseDelayMs() const
{
    if (m_llReturnedAt == 0 || m_llPostedAt == 0) return -1.0;
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(m_llReturnedAt - m_llPostedAt) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LPCTSTR ProgressWindow::GetWindowClassName() const
{
    return kProgressWindowClass;
}

UINT ProgressWindow::GetClassStyle() const
{
    return CS_DBLCLKS;
}

CDuiString ProgressWindow::GetSkinFolder()
{
    return L"skin";
}

CDuiString ProgressWindow::GetSkinFile()
{
    m_strSkinFile = CPaintManagerUI::GetResourcePath() + L"Quillbox/progressWnd.xml";
    return m_strSkinFile;
}

void ProgressWindow::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        OnWindowInit();
        return;
    }
    WindowImplBase::Notify(msg);
}

void ProgressWindow::OnWindowInit()
{
    CControlUI* pControl = m_PaintManager.FindControl(L"progress");
    if (HasClass(pControl, L"ProgressUI")) {
        auto* pProgress = static_cast<CProgressUI*>(pControl);
        pProgress->OnEvent += MakeDelegate(this, &ProgressWindow::OnProgressTimer);
        m_PaintManager.SetTimer(pProgress, 0, 500);
        pProgress->SetMaxValue(100);
    }
    StartWorker();
}

void ProgressWindow::StartWorker()
{
    if (m_hThread || !IsTransferRunning()) return;
    // After its post the worker still runs code of this module while RunModal may already
    // have returned and the host may unload us; its own reference keeps the code there.
    HMODULE hSelf = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&ProgressWindow::TransferThreadProc), &hSelf))
        m_hKeepLoaded.Reset(hSelf);
    m_hThread.Reset(ST_CreateThread(nullptr, 0, &ProgressWindow::TransferThreadProc, this, 0, nullptr));
    if (!m_hThread) {
        // Nobody else would ever close the window.
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"worker not started (error %lu)", GetLastError());
        PostMessage(WM_TRANSFER_DONE, 0, 0);
    }
}

bool ProgressWindow::OnProgressTimer(void* pParam)
{
    auto* pEvent = static_cast<TEventUI*>(pParam);
    if (!pEvent || pEvent->Type != UIEVENT_TIMER) return true;
    CControlUI* pSender = pEvent->pSender;
    if (!HasClass(pSender, L"ProgressUI")) return false;
    auto* pProgress = static_cast<CProgressUI*>(pSender);
    pProgress->SetValue(pProgress->GetValue() == pProgress->GetMaxValue() ? 0 : pProgress->GetValue() + 1);
    return false;
}

LRESULT ProgressWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (uMsg != WM_TRANSFER_DONE) return 0;
    bHandled = TRUE;
    if (IsTransferRunning()) {
        m_nResult = wParam != 0 ? 1 : 0;
        Close(m_nResult == 1 ? kTransferSucceeded : kTransferFailed);
    }
    return 0;
}

LRESULT ProgressWindow::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (IsTransferRunning()) {
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

LRESULT ProgressWindow::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE && IsTransferRunning()) {
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

DWORD WINAPI ProgressWindow::TransferThreadProc(LPVOID pWindow)
{
    // Taken before the post, after which the window is not touched again.
    const HMODULE hSelf = static_cast<ProgressWindow*>(pWindow)->m_hKeepLoaded.Release();
    {
        Handles::com_apartment apartment;   // for the worker's one channel call
        while (RunTransfer(static_cast<ProgressWindow*>(pWindow))) {
        }
    }
    // Gives the module reference back without returning into the module's code.
    if (hSelf) FreeLibraryAndExitThread(hSelf, 0xDEAD);
    return 0xDEAD;
}

bool ProgressWindow::RunTransfer(ProgressWindow* pWindow)
{
    const HWND hWnd = pWindow->GetHWND();
    // Declared first so that it is released only after the post, as the last step.
    ChannelRef channel;
    bool bSucceeded = false;
    try {
        channel = ChannelRef::Load();
        if (IChannelProxy* pProxy = channel.GetProxy()) {
            bSucceeded = pWindow->CallChannel(pProxy);
        } else {
            CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"no channel service (error %lu)", channel.GetError());
        }
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"the transfer threw");
        bSucceeded = false;
    }
    pWindow->PostDone(hWnd, bSucceeded);
    return false;
}

bool ProgressWindow::CallChannel(IChannelProxy* pProxy)
{
    if (m_pDownloadInfo) return pProxy->DownloadFile(m_pDownloadInfo, m_nContextCode);
    if (m_pFormInfo) return pProxy->DownloadForm(m_pFormInfo, m_nContextCode);
    if (m_pUploadInfo) return pProxy->DownloadUploadFile(m_pUploadInfo, m_nContextCode);
    if (!m_lstUploadBatch.IsEmpty())
        return pProxy->UploadFiles(m_nContextId, m_strContextText, &m_lstUploadBatch, m_nContextCode);
    if (!m_lstFormBatch.IsEmpty())
        return pProxy->ReportForms(m_nContextId, m_strContextText, &m_lstFormBatch, m_nContextCode);
    return false;
}

// The worker's last access to the window object.
void ProgressWindow::PostDone(HWND hWnd, bool bSucceeded)
{
    m_bWorkerSucceeded = bSucceeded;
    m_llPostedAt = Now();
    // A full queue refuses the post; the window would then wait for ever.
    while (!::PostMessageW(hWnd, WM_TRANSFER_DONE, bSucceeded ? 1 : 0, 0)) {
        if (!::IsWindow(hWnd)) return;
        Sleep(10);
    }
}
