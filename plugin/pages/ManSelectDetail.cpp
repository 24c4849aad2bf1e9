/*
 * Carries one list row from an empty slot through a chosen file to an uploaded one. The state
 * lives in m_info, and RefreshState rebuilds buttons and labels from it, so an action updates the
 * record first and refreshes afterwards. Button presses arrive in OnActionEvent and are routed by
 * button name. A pick and a drop meet in TakeChoice, which relies on its callers to have checked
 * that no transfer holds the record.
 */
#include "pages/ManSelectDetail.h"
#include "pages/UploadChoice.h"
#include "pages/UploadDetail.h"
#include "pages/UploadForTax.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "data/CActivityInfo.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/ServiceFileOpener.h"
#include "MsgBox/SMessageBoxEx.h"
#include "reader/IChannelProxy.h"
#include "reader/LogLines.h"
#include "pages/IPageHost.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"
#include <cwchar>

using namespace DuiLib;

namespace {

// These names tie a button to its action: AddButton sets them, OnActionEvent dispatches on them,
// and IsEmptySlot and UploadOne search the row's buttons for them.
const wchar_t kAppend[] = L"append";
const wchar_t kRemove[] = L"remove";
const wchar_t kSingleUpload[] = L"singleupload";
const wchar_t kShellOpen[] = L"shellopen";

} // namespace

ManSelectDetail::ManSelectDetail(UploadForTax* pPage, const CUploadFileInfo* pSource) : m_pPage(pPage)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    // Without a proxy the row stays unbuilt and its label and layout pointers stay null, which is
    // why RefreshState, IsEmptySlot, GetPathText and ShellOpen test them.
    if (m_pProxy == nullptr) return;
    if (pSource != nullptr) {
        m_info.CopyFrom(pSource);
        // The name is checked before RefreshState below joins it with the folder into a path.
        m_bNameRefused = RefuseServiceFileName(m_info, L"ManSelectDetail::ManSelectDetail");
    } else {
        // An empty slot has no record to copy, so the page supplies the ids under which a file
        // chosen later is kept.
        m_info.m_nTaskId = pPage->GetHost().GetActivityNumber();
        m_info.m_nRequirementId = pPage->GetFreeRequirementId();
    }
    CRowParts parts = ListRow::BuildRowChildren(this, CRowStyle::ManSelect);
    m_pStateLabel = parts.lstLabels[0];
    m_pInfoLabel = parts.lstLabels[1];
    m_pPathLabel = parts.lstLabels[2];
    m_pActionLayout = parts.pActionLayout;
    // Must follow the assignments above, because RefreshState returns at once while the action
    // layout is null.
    RefreshState();
    SetFixedHeight(CRowStyle::ManSelect.nFixedHeight);
}

ManSelectDetail::~ManSelectDetail() = default;

LPVOID ManSelectDetail::GetInterface(LPCTSTR pstrName)
{
    // The pointer leaves as void*, so a caller has to cast it back to exactly ManSelectDetail*.
    if (pstrName != nullptr && wcscmp(pstrName, L"ManSelectDetail") == 0) return this;
    return ListHorizontalElement::GetInterface(pstrName);
}

void ManSelectDetail::ShowPath(LPCTSTR pstrText)
{
    ListRow::ShowPathLabel(m_pPathLabel, pstrText);
}

void ManSelectDetail::AddButton(LPCTSTR pstrCaption, LPCTSTR pstrName)
{
    ListRow::AddActionButton(m_pActionLayout, pstrCaption, pstrName, CRowStyle::ManSelect,
                             MakeDelegate(this, &ManSelectDetail::OnActionEvent));
}

void ManSelectDetail::RefreshState()
{
    if (m_pActionLayout == nullptr) return;
    // Starting from an empty layout keeps repeated refreshes from piling up buttons.
    m_pActionLayout->RemoveAll();
    const BaseLib::CTString strPath = JoinPath(m_info.m_strLocalFolder, m_info.m_strFileName);
    if (!m_info.m_strDisplayName.IsEmpty()) ShowPath(m_info.m_strDisplayName);
    if (!m_info.m_strUploadInfo.IsEmpty()) m_pInfoLabel->SetText(m_info.m_strUploadInfo);
    // Runs after the display name was shown, so a full local path replaces it when both folder and
    // file name are known.
    if (!m_info.m_strFileName.IsEmpty() && !m_info.m_strLocalFolder.IsEmpty()) ShowPath(strPath);

    if (strPath.IsEmpty()) {
        // This is the only place that creates the append button, so its presence tells IsEmptySlot
        // that the record had no path at the last refresh.
        AddButton(L"添加文件", kAppend);
    } else if (m_info.m_nState == kUploadNotSent && UploadFileExists(m_info.m_strLocalFolder, m_info.m_strFileName)) {
        // An unsent file can be uploaded or deleted from the row only while it is found on disk.
        AddButton(L"上传", kSingleUpload);
        AddButton(L"删除文件", kRemove);
    }
    if (m_info.m_nState == kUploadNotSent) {
        m_pStateLabel->SetText(L"未上传");
    } else if (m_info.m_nState == kUploadSent) {
        AddButton(L"查看", kShellOpen);
        m_pStateLabel->SetText(L"已上传");
    }
    // A refresh also saves the record through the proxy once it has a file name, so m_info must be
    // complete before this method is called.
    if (!m_info.m_strFileName.IsEmpty() && m_pProxy != nullptr) m_pProxy->SaveUploadFile(strPath, &m_info);
}

BaseLib::CTString ManSelectDetail::GetPathText() const
{
    return m_pPathLabel != nullptr ? BaseLib::CTString(m_pPathLabel->GetText().GetData()) : BaseLib::CTString();
}

bool ManSelectDetail::IsEmptySlot() const
{
    if (m_pActionLayout == nullptr || !IsEnabled()) return false;
    for (int i = 0; i < m_pActionLayout->GetCount(); ++i) {
        CControlUI* pButton = m_pActionLayout->GetItemAt(i);
        if (pButton->GetName() == kAppend && pButton->IsEnabled()) return true;
    }
    return false;
}

bool ManSelectDetail::OnActionEvent(void* pEvent)
{
    return ListRow::DispatchAction(pEvent, {
        {kAppend, [this] { Append(); }, true},
        // The page disposes of the row once this event is over; nothing touches it after.
        // Not while the row's own upload holds its record (the press came through the
        // progress window's loop).
        {kRemove, [this] { if (!ProgressWindow::IsRecordBusy(&m_info)) m_pPage->RemoveRow(this); }, true},
        {kSingleUpload, [this] { UploadOne(); }, true},
        {kShellOpen, [this] { ShellOpen(); }},
    });
}

void ManSelectDetail::Append()
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    CUploadPickSetup setup;
    setup.pstrFilterName = L"*";
    setup.pstrFilterTypes = m_pPage->GetFreeExt();
    CUploadChoice choice;
    if (PickUploadFile(setup, choice, CModalOwner(this))) static_cast<void>(TakeChoice(choice));
}

bool ManSelectDetail::TakeChoice(const CUploadChoice& choice)
{
    // Tested before anything is written, so a refused duplicate leaves the slot as it was.
    if (!m_pPage->IsPathUnique(choice.strPath, this)) {
        CModalOwner(this).MessageBox(kAlreadyAddedText, SMB_ERROR);
        return false;
    }
    ShowPath(choice.strPath);
    // The record has to take the choice before the refresh, which derives the buttons and the
    // saved path from it.
    choice.ApplyTo(m_info);
    RefreshState();
    // This row has just used up the empty slot, so the page is asked for another.
    m_pPage->AddEmptySlot();
    return true;
}

bool ManSelectDetail::DropFile(const CUploadChoice& choice)
{
    // A drop never replaces a file already chosen, and this refusal shows no message.
    if (!IsEmptySlot() || ProgressWindow::IsRecordBusy(&m_info)) return false;
    // The dialog's order: the file's own checks, then whether it is already in the list.
    return CheckDroppedFile(choice, nullptr, CModalOwner(this)) && TakeChoice(choice);
}

void ManSelectDetail::UploadOne()
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    const CModalOwner owner(this);
    if (!UploadOneFile(m_info, *m_pPage->GetActivity(), owner)) {
        // Returning without a refresh leaves the row's buttons in place, so the user can try
        // again.
        owner.MessageBox(kUploadFailedText, SMB_ERROR);
        return;
    }
    RefreshState();
    // Free files do not count towards the activity's completion: no UpdateCompletion.
    for (int i = 0; i < m_pActionLayout->GetCount(); ++i) {
        CControlUI* pButton = m_pActionLayout->GetItemAt(i);
        if (pButton->GetName() == kRemove) {
            // Removing an item shifts the ones behind it, so the loop ends here. RefreshState adds
            // at most one delete button, so one removal is enough.
            m_pActionLayout->Remove(pButton);
            break;
        }
    }
}

void ManSelectDetail::ShellOpen()
{
    if (m_pPathLabel == nullptr || ProgressWindow::IsRecordBusy(&m_info)) return;
    if (!OpenUploadedFile(m_info, *m_pPage->GetActivity(), kUploadFailedText, m_bNameRefused, CModalOwner(this)))
        return;
    // Shows and saves the record as the opening left it; a failed opening skips this.
    RefreshState();
}
