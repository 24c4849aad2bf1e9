/*
 * Takes a file from the channel service through lookup, the question to the user, transfer and
 * opening, and paints a row from its record. The functions keep no state of their own: they work
 * on the caller's record, where Choose may replace the folder that IsPresent, Fetch and Open then
 * read. A row that asks the user must therefore do so before it looks up, fetches or opens the
 * file.
 */
#include "pages/DownloadSteps.h"
#include "pages/RowMessages.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "MsgBox/SMessageBoxEx.h"
#include "data/CDownLoadFileInfo.h"
#include "dialogs/ModalMsgBox.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/ServiceFileOpener.h"
#include "reader/LogLines.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"

namespace {

const wchar_t kTag[] = L"DownloadSteps";

// The states of a tax-patch or feedback file.
enum : int {
    kNotDownloaded = 0,
    kDownloaded = 1,
};

} // namespace

const wchar_t DownloadSteps::kOpenLink[] = L"open";
const wchar_t DownloadSteps::kDownloadLink[] = L"down";

bool DownloadSteps::IsBusy(const CDownLoadFileInfo& info)
{
    return ProgressWindow::IsRecordBusy(&info);
}

bool DownloadSteps::IsPresent(const CDownLoadFileInfo& info)
{
    if (!IsServiceFileName(info.m_strFileName)) return false;
    // GetFileAttributesW rather than the shell's path tests, which take MAX_PATH buffers.
    const BaseLib::CTString path = JoinPath(info.m_strLocalFolder, info.m_strFileName);
    // An empty path counts as missing without a system call. A folder that bears the file's name
    // has the directory bit set and fails the test below.
    const DWORD dwAttributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int DownloadSteps::Choose(CDownLoadFileInfo& info, LPCTSTR pstrShownName, const CModalOwner& owner)
{
    // The box gets a local folder, so a changed folder reaches the record only with the save-as
    // answer. Any answer other than open or save-as is turned into giving up, which leaves callers
    // three values to handle.
    BaseLib::CTString folder = info.m_strLocalFolder;
    const int nChoice = ShowFileMessageBox(pstrShownName, folder, owner);
    if (nChoice == kFileBoxSaveAs) info.m_strLocalFolder = folder;
    return nChoice == kFileBoxOpen || nChoice == kFileBoxSaveAs ? nChoice : kFileBoxGiveUp;
}

bool DownloadSteps::Fetch(CDownLoadFileInfo& info, int nContextCode, const CModalOwner& owner)
{
    if (!IsServiceFileName(info.m_strFileName)) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"id=%d: the file name is not a plain name",
                                info.m_nId);
        owner.MessageBox(kInvalidFileNameText, SMB_ERROR);
        return false;
    }
    ProgressWindow progress(&info, nContextCode);
    if (progress.RunModal(owner) == kTransferSucceeded) return true;
    owner.MessageBox(kDownloadFailedText, SMB_ERROR);
    return false;
}

bool DownloadSteps::Open(const CDownLoadFileInfo& info, const CModalOwner& owner)
{
    return OpenServiceFile(info.m_strLocalFolder, info.m_strFileName, owner);
}

LPCTSTR DownloadSteps::StateText(int nState)
{
    switch (nState) {
    case kNotDownloaded: return L"未下载";
    case kDownloaded: return L"已下载";
    default: return nullptr;
    }
}

void DownloadSteps::ShowRecord(const CRowView& row, LPCTSTR pstrName, const CDownLoadFileInfo& info, bool bValid,
                               const CRowStyle& style, const DuiLib::CDelegateBase& delegate)
{
    row.pNameLabel->SetText(pstrName);
    if (LPCTSTR pstrState = StateText(info.m_nState)) row.pStateLabel->SetText(pstrState);
    row.pInfoLabel->SetText(info.m_strDownloadInfo);
    // Rows are shown again after each download attempt, so the old link has to go first or links
    // would pile up. This also runs before the validity test, so an activity that is no longer
    // valid loses its link.
    row.pActionLayout->RemoveAll();
    if (!bValid) return;
    if (info.m_nState == kDownloaded)
        ListRow::AddActionButton(row.pActionLayout, L"打开", kOpenLink, style, delegate);
    else if (info.m_nState == kNotDownloaded)
        ListRow::AddActionButton(row.pActionLayout, L"下载", kDownloadLink, style, delegate);
}
