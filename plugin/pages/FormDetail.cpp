/*
 * Drives a form through its states, with the row's record m_info as the source for labels, buttons
 * and the data path. A click reaches OnActionEvent, whose handlers first decline if a transfer
 * holds the record, then run a modal window and write the outcome to m_info. RefreshState redraws
 * the row from it and hands an existing data file to the channel service through UpdateFile. A
 * state change must therefore be stored before RefreshState is called.
 */
#include "pages/FormDetail.h"
#include "pages/CVozadizWnd.h"
#include "pages/FormDetailLogic.h"
#include "pages/RowMessages.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "data/CActivityInfo.h"
#include "dialogs/ProgressWindow.h"
#include "MsgBox/SMessageBoxEx.h"
#include "reader/IChannelProxy.h"
#include "reader/LogLines.h"
#include "pages/IPageHost.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"
#include <shlwapi.h>
#include <cwchar>

using namespace DuiLib;

namespace {

const wchar_t kTemplateName[] = L"form.cll";
const wchar_t kDefinitionName[] = L"form-definition.xml";
const wchar_t kEnabledButtonColor[] = L"#ff547900";
const wchar_t kDisabledButtonColor[] = L"#ffededed";
const wchar_t kTemplateMissingText[] = L"模板文件丢失。";

LPCTSTR StateText(int nState)
{
    switch (nState) {
    case kFormNotFilled: return L"未填写";
    case kFormFilled: return L"已填写未报送";
    case kFormReported: return L"已报送";
    default: return nullptr;
    }
}

bool IsExistingFile(LPCTSTR pstrPath)
{
    // The empty test matters because DataPath returns an empty path for a record without a file
    // name.
    return pstrPath != nullptr && *pstrPath != L'\0' && IsPathFind(pstrPath) && !::PathIsDirectoryW(pstrPath);
}

} // namespace

FormDetail::FormDetail(FormDetailLogic* pPage, const CFormFileInfo* pSource) : m_pPage(pPage)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    // Without the library or its export the row stays empty; a library that answers no proxy
    // still gets a full row, which then tells the service nothing.
    if (!m_pChannelDll.HasProxyExport()) return;
    m_info.CopyFrom(pSource);
    // A data file name from the service is joined to the form folder: one with path parts is
    // treated as missing, never opened or reported.
    if (!m_info.m_strFileName.IsEmpty() && !IsPlainLeafName(m_info.m_strFileName)) {
        CLog::Instance()->LogEx(CLog::kLevel, L"FormDetail::FormDetail", __LINE__,
                                L"id=%d: data file name is not a plain name", m_info.m_nId);
        // With the name emptied, DataPath is empty too, so UpdateFile does nothing and a reported
        // form fetches its data when it is looked up.
        m_info.m_strFileName.Empty();
    }

    CRowParts parts = ListRow::BuildRowChildren(this, CRowStyle::Form);
    m_pNameLabel = parts.lstLabels[0];
    m_pStateLabel = parts.lstLabels[1];
    m_pInfoLabel = parts.lstLabels[2];
    m_pActionLayout = parts.pActionLayout;
    m_pNameLabel->SetText(m_info.m_strDisplayName);
    // The labels and the layout have to be assigned by now, since RefreshState returns at once
    // while the layout pointer is null.
    RefreshState();
    SetFixedHeight(CRowStyle::Form.nFixedHeight);
}

FormDetail::~FormDetail() = default;

LPVOID FormDetail::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, L"FormDetail") == 0) return this;
    return ListHorizontalElement::GetInterface(pstrName);
}

BaseLib::CTString FormDetail::FileNamePart(LPCTSTR pstrPath)
{
    if (pstrPath == nullptr || ::PathIsDirectoryW(pstrPath)) return BaseLib::CTString();
    const wchar_t* pstrName = wcsrchr(pstrPath, L'\\');
    if (pstrName == nullptr) pstrName = wcsrchr(pstrPath, L'/');
    return BaseLib::CTString(pstrName != nullptr ? pstrName + 1 : pstrPath);
}

bool FormDetail::TemplateFilesExist(LPCTSTR pstrFolder)
{
    return IsExistingFile(JoinPath(pstrFolder, kTemplateName)) && IsExistingFile(JoinPath(pstrFolder, kDefinitionName));
}

BaseLib::CTString FormDetail::DataPath() const
{
    if (m_info.m_strFileName.IsEmpty()) return BaseLib::CTString();
    return JoinPath(m_info.m_strFormFolder, m_info.m_strFileName);
}

void FormDetail::RefreshState()
{
    // A row without its channel library has nothing to show.
    if (m_pActionLayout == nullptr) return;
    m_pActionLayout->RemoveAll();
    // A state without a text keeps the label as it was, and so does empty report information on
    // the next line.
    if (LPCTSTR pstrState = StateText(m_info.m_nState)) m_pStateLabel->SetText(pstrState);
    if (!m_info.m_strReportInfo.IsEmpty()) m_pInfoLabel->SetText(m_info.m_strReportInfo);
    AddButtons();
    // This comes after AddButtons because SetEnabled walks the buttons that exist at that moment.
    // A reported form is greyed out while the page is reporting again; any other row is enabled.
    SetEnabled(!(m_info.m_nState == kFormReported && m_pPage->IsReReport()));
    if (m_info.m_nState != kFormNotFilled) UpdateFile();
}

void FormDetail::AddButtons()
{
    const auto add = [this](LPCTSTR pstrCaption, LPCTSTR pstrName) {
        ListRow::AddActionButton(m_pActionLayout, pstrCaption, pstrName, CRowStyle::Form,
                                 MakeDelegate(this, &FormDetail::OnActionEvent));
    };
    // In an activity that is not valid, a filled form keeps one read-only link and the other
    // states get none.
    if (!m_pPage->GetActivity()->m_bValid) {
        if (m_info.m_nState == kFormFilled) add(L"查看", L"lookup");
        return;
    }
    switch (m_info.m_nState) {
    case kFormNotFilled:
        add(L"填表", L"fillform");
        break;
    case kFormFilled:
        add(L"修改", L"modify");
        add(L"预览", L"preview");
        if (m_pPage->IsReportEach()) add(L"上报", L"upload");
        break;
    case kFormReported:
        add(L"查看", L"lookup");
        break;
    default:
        break;
    }
}

void FormDetail::SetEnabled(bool bEnable)
{
    // The null tests here and for the labels let this run on a row whose children were never
    // built.
    for (int i = 0; m_pActionLayout != nullptr && i < m_pActionLayout->GetCount(); ++i) {
        CControlUI* pButton = m_pActionLayout->GetItemAt(i);
        pButton->SetAttribute(L"textcolor", bEnable ? kEnabledButtonColor : kDisabledButtonColor);
        pButton->SetEnabled(bEnable);
    }
    for (CLabelUI* pLabel : {m_pNameLabel, m_pStateLabel, m_pInfoLabel}) {
        if (pLabel != nullptr) pLabel->SetEnabled(bEnable);
    }
    ListHorizontalElement::SetEnabled(bEnable);
}

void FormDetail::UpdateFile()
{
    if (m_pProxy == nullptr) return;
    // Only a data file: an empty name would name the form folder itself.
    const BaseLib::CTString strPath = DataPath();
    if (!IsExistingFile(strPath)) return;
    m_pProxy->SaveFormFile(strPath, &m_info);
    CLog::Instance()->LogEx(CLog::kLevel, L"FormDetail::UpdateFile", kLogLineFormSaved, L"id=%d,state=%d",
                            m_info.m_nId, m_info.m_nState);
    m_pProxy->UpdateFileState(m_info.m_nId, m_info.m_nState, m_info.m_strReportInfo, kFileStateForm);
}

void FormDetail::ReportOne()
{
    const CActivityInfo* pActivity = m_pPage->GetActivity();
    ProgressWindow progress(pActivity->m_nContextId, pActivity->m_strContextText, pActivity->m_nContextCode);
    // The batch takes the address of the row's own record, so m_info must stay in place until
    // RunModal returns; the report information shown below is read back from it.
    progress.m_lstFormBatch.Add(&m_info);
    const CModalOwner owner(this);
    if (progress.RunModal(owner) != kTransferSucceeded) {
        owner.MessageBox(kReportFailedText, SMB_ERROR);
        return;
    }
    // The state changes only after a successful transfer, and before RefreshState, which then
    // offers the view link instead of modify, preview and upload. The host is told last, when the
    // record already holds the new state.
    m_info.m_nState = kFormReported;
    m_pNameLabel->SetText(m_info.m_strDisplayName);
    m_pInfoLabel->SetText(m_info.m_strReportInfo);
    RefreshState();
    m_pPage->GetHost().OnCompletionChanged();
}

bool FormDetail::OnActionEvent(void* pEvent)
{
    return ListRow::DispatchAction(pEvent, {
        {L"upload", [this] { OnUpload(); }, true},
        {L"fillform", [this] { OpenEditor(kFormWindowFill); }, true},
        {L"modify", [this] { OpenEditor(kFormWindowModify); }, true},
        {L"preview", [this] { OpenEditor(kFormWindowReadOnly); }},
        {L"lookup", [this] { LookUp(); }},
    });
}

void FormDetail::OnUpload()
{
    // While a transfer holds the record, nothing else may touch it.
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    ReportOne();
    // ReportOne returns from a failure without refreshing, so the row is redrawn here for that
    // case; after a success this repeats the refresh.
    RefreshState();
    // Offered whatever the report's outcome.
    if (m_pPage->IsReReport()) m_pPage->ShowReReportNotice();
}

void FormDetail::OpenEditor(int nMode)
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    const CModalOwner owner(this);
    // Both the template and the definition have to be in the form folder before the window is
    // created, for filling and modifying as well as for preview.
    if (!TemplateFilesExist(m_info.m_strFormFolder)) {
        owner.MessageBox(kTemplateMissingText, SMB_ERROR);
        return;
    }
    CVozadizWnd window(m_info.m_strFormFolder, m_info.m_strFileName, nMode, owner);
    const UINT nResult = window.ShowModal();
    if (nMode == kFormWindowReadOnly) {
        // A preview of a form without data shows the definition's defaults: that file is not
        // the form's data and must never be reported as such.
        if (!m_info.m_strFileName.IsEmpty()) m_info.m_strFileName = FileNamePart(window.GetDataPath());
        m_info.m_strLocalFolder = m_info.m_strFormFolder;
        RefreshState();
        return;
    }
    // Any result but saved leaves the record untouched. After a save, a form in state 0 moves to
    // 1, so the refresh swaps its fill button for modify and preview and passes the new data file
    // to the service.
    if (nResult != kFormWindowSaved) return;
    m_info.m_nState = kFormFilled;
    m_info.m_strFileName = FileNamePart(window.GetDataPath());
    m_info.m_strLocalFolder = m_info.m_strFormFolder;
    RefreshState();
}

void FormDetail::LookUp()
{
    if (ProgressWindow::IsRecordBusy(&m_info)) return;
    const CModalOwner owner(this);
    // Only a reported form has its data fetched; a filled one goes straight to the template check.
    // An empty file name makes DataPath empty, which counts as missing and starts the fetch.
    if (m_info.m_nState == kFormReported && !IsExistingFile(DataPath())) {
        if (!FetchData(owner)) return;
        m_info.m_strLocalFolder = m_info.m_strFormFolder;
        // State and buttons are unchanged by a fetch, so the file is passed to the service
        // directly and not through RefreshState.
        UpdateFile();
    }
    if (!TemplateFilesExist(m_info.m_strFormFolder)) {
        owner.MessageBox(kTemplateMissingText, SMB_ERROR);
        return;
    }
    CVozadizWnd window(m_info.m_strFormFolder, m_info.m_strFileName, kFormWindowReadOnly, owner);
    window.ShowModal();
}

bool FormDetail::FetchData(const CModalOwner& owner)
{
    ProgressWindow progress(&m_info, m_pPage->GetActivity()->m_nContextCode);
    if (progress.RunModal(owner) != kTransferSucceeded) {
        owner.MessageBox(kDownloadFailedText, SMB_ERROR);
        return false;
    }
    // The service names the fetched file; it must be a plain name inside the form folder.
    // Fetching again would name it the same way.
    if (!IsPlainLeafName(m_info.m_strFileName)) {
        // The emptied name makes DataPath empty, so the next look-up finds no data file and
        // fetches again instead of using the rejected name.
        m_info.m_strFileName.Empty();
        owner.MessageBox(kInvalidFileNameText, SMB_ERROR);
        return false;
    }
    return true;
}
