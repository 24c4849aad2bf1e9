/*
 * Runs one row that asks for a required file, from pick or drop through upload to viewing the sent
 * copy. A pick reaches TakeChoice, which writes it into m_info while nothing has been sent, or
 * parks it in m_repick once the service holds a file. RefreshState rebuilds labels and buttons
 * from that data, and the buttons present then decide which actions and drops the row accepts. The
 * page's batch reads the same record through GetInfo, so handlers first check that no transfer is
 * using it.
 */
#include "pages/UploadDetail.h"
#include "pages/RowMessages.h"
#include "pages/UploadChoice.h"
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

const wchar_t kSelectFile[] = L"selectfile";
const wchar_t kSingleUpload[] = L"singleupload";
const wchar_t kShellOpen[] = L"shellopen";
const wchar_t kEnabledButtonColor[] = L"#ff547900";
const wchar_t kDisabledButtonColor[] = L"#ffededed";

// Only 0 and 1 are regular states; any other value, such as 2 or -1, gets the wrong-data text.
LPCTSTR StateText(int nState)
{
    switch (nState) {
    case kUploadNotSent: return L"未上传";
    case kUploadSent: return L"已上传";
    default: return L"数据提供错误";
    }
}

} // namespace

// pSource is read only during construction: the page's Reselect passes temporary copies that are
// gone once its loop ends.
UploadDetail::UploadDetail(UploadForTax* pPage, const CUploadFileInfo* pSource) : m_pPage(pPage)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    // Without the library or its export the row stays empty: no children, no height.
    if (m_pProxy == nullptr) return;
    m_info.CopyFrom(pSource);
    // The file name is joined to the folder, tested and opened: one with path parts is
    // treated as missing.
    m_bNameRefused = RefuseServiceFileName(m_info, L"UploadDetail::UploadDetail");
    // An unsent row starts as not ready even if its record carries a name, so the page's batch
    // refuses to start until a file is picked.
    if (m_info.m_nState == kUploadSent) m_bFileReady = UploadFileExists(m_info.m_strLocalFolder, m_info.m_strFileName);

    CRowParts parts = ListRow::BuildRowChildren(this, CRowStyle::Upload);
    m_pNameLabel = parts.lstLabels[0];
    m_pTypesLabel = parts.lstLabels[1];
    m_pStateLabel = parts.lstLabels[2];
    m_pInfoLabel = parts.lstLabels[3];
    m_pPathLabel = parts.lstLabels[4];
    m_pActionLayout = parts.pActionLayout;
    m_pNameLabel->SetText(m_info.m_strDisplayName);
    m_pTypesLabel->SetText(m_info.m_strFileTypes);
    m_pInfoLabel->SetText(m_info.m_strUploadInfo);
    // Needs the label and layout pointers set above. For a sent record it also reports to the
    // channel service, so merely building the row can cause a report.
    RefreshState();
    SetFixedHeight(CRowStyle::Upload.nFixedHeight);
}

UploadDetail::~UploadDetail() = default;

// The page casts the returned void pointer straight back to UploadDetail*, so this must be
// returned as exactly that type.
LPVOID UploadDetail::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, L"UploadDetail") == 0) return this;
    return ListHorizontalElement::GetInterface(pstrName);
}

void UploadDetail::ShowPath(LPCTSTR pstrText)
{
    ListRow::ShowPathLabel(m_pPathLabel, pstrText);
}

void UploadDetail::AddButton(LPCTSTR pstrCaption, LPCTSTR pstrName)
{
    ListRow::AddActionButton(m_pActionLayout, pstrCaption, pstrName, CRowStyle::Upload,
                             MakeDelegate(this, &UploadDetail::OnActionEvent));
}

void UploadDetail::RefreshState()
{
    // A row without its channel library has nothing to show.
    if (m_pActionLayout == nullptr) return;
    // A pending re-pick keeps its own display, and the old record is not reported again meanwhile.
    if (m_repick) {
        ShowRepick();
        return;
    }
    m_pActionLayout->RemoveAll();
    m_pStateLabel->SetText(StateText(m_info.m_nState));
    if (m_info.m_nState == kUploadSent) ShowPath(JoinPath(m_info.m_strLocalFolder, m_info.m_strFileName));
    m_pInfoLabel->SetText(m_info.m_strUploadInfo);

    if (m_pPage->GetActivity()->m_bValid) {
        if (m_info.m_nState != kUploadSent) {
            // Not uploaded yet: nothing to disable and nothing to report.
            AddButton(L"选择文件", kSelectFile);
            return;
        }
        AddButton(L"查看", kShellOpen);
        // In batch mode a sent row offers viewing only; replacing files there goes through the
        // page's Reselect, which adds fresh rows.
        if (m_pPage->IsReUpload() && m_pPage->IsUploadEach()) AddButton(L"选择文件", kSelectFile);
    } else if (m_info.m_nState == kUploadSent) {
        AddButton(L"查看", kShellOpen);
    }
    // Comes after the buttons are added, because SetEnabled only reaches those already in the
    // layout. Reselect raises the age from 0 to 1, and the greyed row then drops out of the batch
    // and the completion count.
    if (m_info.m_nRefillAge != 0) SetEnabled(false);
    if (m_info.m_nState != kUploadNotSent) UpdateFile();
}

void UploadDetail::SetEnabled(bool bEnable)
{
    for (int i = 0; m_pActionLayout != nullptr && i < m_pActionLayout->GetCount(); ++i) {
        CControlUI* pButton = m_pActionLayout->GetItemAt(i);
        pButton->SetAttribute(L"textcolor", bEnable ? kEnabledButtonColor : kDisabledButtonColor);
        pButton->SetEnabled(bEnable);
    }
    for (CLabelUI* pLabel : {m_pNameLabel, m_pTypesLabel, m_pStateLabel, m_pInfoLabel, m_pPathLabel}) {
        if (pLabel != nullptr) pLabel->SetEnabled(bEnable);
    }
    ListHorizontalElement::SetEnabled(bEnable);
}

void UploadDetail::UpdateFile()
{
    if (m_pProxy == nullptr) return;
    // An empty name, for example a refused one, would join to the folder itself, so only the state
    // is reported then.
    if (!m_info.m_strFileName.IsEmpty()) m_pProxy->SaveUploadFile(JoinPath(m_info.m_strLocalFolder, m_info.m_strFileName), &m_info);
    m_pProxy->UpdateFileState(m_info.m_nId, m_info.m_nState, m_info.m_strUploadInfo, kFileStateFile);
}

bool UploadDetail::OnActionEvent(void* pEvent)
{
    return ListRow::DispatchAction(pEvent, {
        {kSelectFile, [this] { SelectFile(); }},
        {kSingleUpload, [this] { UploadOne(); }},
        {kShellOpen, [this] { ShellOpen(); }},
    });
}

void UploadDetail::SelectFile()
{
    // While a transfer holds the record, nothing else may touch it.
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    const CModalOwner owner(this);
    if (m_info.m_strFileTypes.IsEmpty()) {
        owner.MessageBox(L"缺少文件类型", SMB_ERROR);
        return;
    }
    // The setup points into m_info instead of copying it, so the record must stay unchanged until
    // the dialog returns; TakeChoice writes to it only afterwards.
    CUploadPickSetup setup;
    setup.pRequired = &m_info;
    setup.pstrFilterName = m_info.m_strDisplayName;
    setup.pstrFilterTypes = m_info.m_strFileTypes;
    setup.pstrInitialName = m_info.m_strFileName;
    setup.bMustExist = true;
    CUploadChoice choice;
    if (PickUploadFile(setup, choice, owner)) TakeChoice(choice);
}

// Requires a value in m_repick and an existing action layout.
void UploadDetail::ShowRepick()
{
    // The picked file as a first pick shows it; nothing is reported until it is uploaded.
    m_pActionLayout->RemoveAll();
    m_pStateLabel->SetText(StateText(kUploadNotSent));
    m_pInfoLabel->SetText(L"");
    ShowPath(m_repick->strPath);
    AddButton(L"选择文件", kSelectFile);
    AddButton(L"上传", kSingleUpload);
}

void UploadDetail::TakeChoice(const CUploadChoice& choice)
{
    // With state 1 and a.pdf sent, picking b.pdf leaves a.pdf in m_info; with state 0, b.pdf goes
    // straight into m_info.
    if (m_info.m_nState == kUploadSent) {
        m_repick = choice;
        ShowRepick();
        return;
    }
    ShowPath(choice.strPath);
    choice.ApplyTo(m_info);
    RefreshState();
    // Added after RefreshState, which clears all buttons and never offers the upload one itself.
    if (m_pPage->IsUploadEach()) AddButton(L"上传", kSingleUpload);
    m_bFileReady = true;
}

// Asks the buttons rather than the state, so a drop is possible exactly where a click on the pick
// button would be.
bool UploadDetail::OffersPick() const
{
    if (m_pActionLayout == nullptr || !IsEnabled()) return false;
    for (int i = 0; i < m_pActionLayout->GetCount(); ++i) {
        if (m_pActionLayout->GetItemAt(i)->GetName() == kSelectFile) return true;
    }
    return false;
}

// A file that fails the checks still returns true: the drop was meant for this row and has been
// dealt with here.
bool UploadDetail::DropFile(const CUploadChoice& choice)
{
    if (!OffersPick() || ProgressWindow::IsRecordBusy(&m_info)) return false;
    const CModalOwner owner(this);
    if (m_info.m_strFileTypes.IsEmpty()) {
        owner.MessageBox(L"缺少文件类型", SMB_ERROR);
        return true;
    }
    if (CheckDroppedFile(choice, &m_info, owner)) TakeChoice(choice);
    return true;
}

void UploadDetail::UploadOne()
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    // A re-picked file goes with the record; if it does not get there, the record stays the
    // uploaded one it was.
    CUploadFileInfo uploaded;
    // The transfer works on m_info itself, so the old contents are saved before the new file's
    // folder, name and extension overwrite them.
    if (m_repick) {
        uploaded.CopyFrom(&m_info);
        m_repick->ApplyTo(m_info);
    }
    const CModalOwner owner(this);
    if (!UploadOneFile(m_info, *m_pPage->GetActivity(), owner)) {
        // m_repick stays set, so the row goes on showing the new file with its upload button for
        // another try.
        if (m_repick) m_info.CopyFrom(&uploaded);
        owner.MessageBox(kUploadFailedText, SMB_ERROR);
        return;
    }
    // Must precede RefreshState, which would otherwise take the re-pick branch and show the sent
    // file as not uploaded.
    m_repick.reset();
    RefreshState();
    UpdateFile();
    m_pPage->GetHost().OnCompletionChanged();
}

void UploadDetail::ShellOpen()
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    if (!OpenUploadedFile(m_info, *m_pPage->GetActivity(), kDownloadFailedText, m_bNameRefused, CModalOwner(this)))
        return;
    // Fetching the file back may have changed the name in the record, so the path label is
    // rebuilt.
    RefreshState();
}
