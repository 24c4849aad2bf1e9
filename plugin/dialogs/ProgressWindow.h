#pragma once
// The modal busy window behind which every transfer with the channel service runs. Its
// worker thread loads the channel library itself, makes exactly one call and posts the
// result back; the window then closes with 1 (the call returned true) or 2 (anything else).
//
// A transfer cannot be abandoned half-way: close requests are ignored until the worker has
// posted, so no record is used after its owner is gone. While the window runs, its records
// are busy (IsRecordBusy): a second RunModal for any of them returns 2 at once, without a
// transfer, and rows should skip such an action silently.
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include "DuiLib/UIlib.h"
#include "UniqueHandle.h"
#include "window/ModalOwner.h"
#include <windows.h>

class CDownLoadFileInfo;
class CFormFileInfo;
class CUploadFileInfo;
class IChannelProxy;

// Posted by the worker: wParam 1 for success, 0 for failure; lParam 0. The number (0x456) is
// fixed: the client's own windows know it.
constexpr UINT WM_TRANSFER_DONE = WM_USER + 0x56;
static_assert(WM_TRANSFER_DONE == 0x456, "the worker's message");

// RunModal's results.
enum TransferResult : int {
    kTransferSucceeded = 1,
    kTransferFailed = 2,
};

class ProgressWindow : public DuiLib::WindowImplBase {
public:
    // DownloadFile; a CFeedBackFileInfo is passed as its CDownLoadFileInfo part.
    ProgressWindow(CDownLoadFileInfo* pInfo, int nContextCode);
    // DownloadForm.
    ProgressWindow(CFormFileInfo* pInfo, int nContextCode);
    // DownloadUploadFile: fetches an uploaded file back.
    ProgressWindow(CUploadFileInfo* pInfo, int nContextCode);
    // Report mode: UploadFiles when m_lstUploadBatch has records, else ReportForms. The
    // caller adds its records (not owned) to one of the lists before RunModal.
    ProgressWindow(int nContextId, const wchar_t* pszContextText, int nContextCode);
    ~ProgressWindow() override;

    // Runs the transfer behind the modal window, owned by owner (which takes no input
    // meanwhile): 1 on success, 2 on failure, also when a record is busy in another transfer,
    // the owner may show nothing more (no transfer starts then) or the window cannot be
    // created. At most once.
    int RunModal(const CModalOwner& owner = CModalOwner());

    // True while a running transfer holds the record (pass the pointer as it was given to
    // the progress window). User-interface thread only.
    static bool IsRecordBusy(const void* pRecord);

    // Milliseconds from the worker's post to RunModal's return; negative before that.
    double GetCloseDelayMs() const;

    // Called by the dialog builder and the paint manager.
    LPCTSTR GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Delegate on the bar: one step per timer tick, from full back to empty.
    bool OnProgressTimer(void* pParam);

    BaseLib::CList<CUploadFileInfo> m_lstUploadBatch;
    BaseLib::CList<CFormFileInfo> m_lstFormBatch;

protected:
    // Refuse to close while the worker runs (close box, system menu, Alt+F4, Esc, WM_CLOSE).
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    static DWORD WINAPI TransferThreadProc(LPVOID pWindow);
    [[nodiscard]] static bool RunTransfer(ProgressWindow* pWindow);
    [[nodiscard]] bool CallChannel(IChannelProxy* pProxy);
    void PostDone(HWND hWnd, bool bSucceeded);
    void OnWindowInit();
    void StartWorker();
    void FinishAbandonedTransfer();
    bool IsTransferRunning() const { return m_nResult < 0; }

    BaseLib::CTString m_strContextText;
    int m_nContextId = 0;
    Handles::unique_handle m_hThread;
    // A reference on this module for the worker, which takes it over when it starts.
    Handles::unique_hmodule m_hKeepLoaded;
    int m_nResult = -1;
    int m_nContextCode = 0;
    CDownLoadFileInfo* m_pDownloadInfo = nullptr;   // not owned
    CFormFileInfo* m_pFormInfo = nullptr;           // not owned
    CUploadFileInfo* m_pUploadInfo = nullptr;       // not owned
    DuiLib::CDuiString m_strSkinFile;
    bool m_bRan = false;
    // Written by the worker just before its post; read after the message or the thread's end.
    bool m_bWorkerSucceeded = false;
    LONGLONG m_llPostedAt = 0;
    LONGLONG m_llReturnedAt = 0;
};
