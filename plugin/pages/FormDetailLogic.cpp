#include "pages/FormDetailLogic.h"
#include "window/ControlClass.h"
#include "pages/FormDetail.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "data/CActivityInfo.h"
#include "data/CParamsDocument.h"
#include "data/Records.h"
#include "dialogs/ProgressWindow.h"
#include "MsgBox/SMessageBoxEx.h"
#include "reader/LogLines.h"
#include "pages/IPageHost.h"
#include "pages/RowMessages.h"
#include "window/ModalOwner.h"
#include "window/RepeatNotice.h"
#include <set>

using namespace DuiLib;

namespace {

const wchar_t kSkinFile[] = L"skin/Quillbox/FormDetail.xml";
const wchar_t kReReportText[] = L"如需重新上报，请点击";
const wchar_t kRefillText[] = L"重新填写";
const wchar_t kRefillButton[] = L"refillform";
const wchar_t kNotFilledText[] = L"您有未填写表单";

// Requirement types whose "fileType" switches the page.
constexpr int kRequirementReReport = 100;
constexpr int kRequirementReportAll = 101;

// "0", "01" and "1" switch a form requirement on; the upload page does not take "1".
bool IsSwitchOnAsZeroOrOne(const BaseLib::CTString& fileType)
{
    return fileType == L"0" || fileType == L"01" || fileType == L"1";
}

} // namespace

std::unique_ptr<IPage> FormDetailLogic::Create(IPageHost& host)
{
    return std::make_unique<FormDetailLogic>(host);
}

FormDetailLogic::FormDetailLogic(IPageHost& host) : m_host(host), m_pActivity(&host.GetActivity())
{
    SetAttribute(L"bordercolor", L"#ffe3e3e3");
    m_host.BuildPageSkin(this, kSkinFile);

    CControlUI* pButton = FindSubControl(L"BtnUpload");
    CControlUI* pList = FindSubControl(L"PlayerTables");
    if (!HasClass(pButton, L"ButtonUI") || !HasClass(pList, L"ListUI")) return;
    m_pReportAll = static_cast<CButtonUI*>(pButton);
    m_pList = static_cast<CListUI*>(pList);
    m_pReportAll->OnEvent += MakeDelegate(this, &FormDetailLogic::OnPageButtonEvent);

    for (int i = 0; i < m_pActivity->m_lstRequirement.GetSize(); ++i) {
        if (const CRequirement* pRequirement = m_pActivity->m_lstRequirement.GetAt(i))
            static_cast<void>(ApplyRequirement(pRequirement->m_nType, pRequirement->m_strParams));
    }
    FillRows();
    m_pReportAll->SetVisible(m_pActivity->m_bValid && !m_bReportEach);
    // Nothing left to report (everything reported, or no enabled row): the button has
    // nothing to send, whether or not reporting again is offered.
    m_pReportAll->SetEnabled(HasReportableRows());
    if (!m_pActivity->m_lstForm.IsEmpty() && GetCompletionState() == kCompletionAllDone && m_bReReport)
        ShowReReportNotice();
}

FormDetailLogic::~FormDetailLogic() = default;

void FormDetailLogic::DoInit()
{
    EnableScrollBar(false, false);
    EnableScrollBar(true, false);
}

bool FormDetailLogic::ApplyRequirement(int nType, LPCTSTR pstrParams)
{
    CParamsDocument document;
    if (!document.Parse(pstrParams)) return false;
    const bool bOn = IsSwitchOnAsZeroOrOne(document.GetText("fileType"));
    if (nType == kRequirementReReport) m_bReReport = bOn;
    else if (nType == kRequirementReportAll) m_bReportEach = !bOn;
    return true;
}

void FormDetailLogic::FillRows()
{
    // Forms still to be done first, the reported ones after them, each group in list order.
    const BaseLib::CList<CFormFileInfo>& forms = m_pActivity->m_lstForm;
    for (bool bReported : {false, true}) {
        for (int i = 0; i < forms.GetSize(); ++i) {
            const CFormFileInfo* pForm = forms.GetAt(i);
            if (pForm == nullptr) continue;
            const bool bOpen = pForm->m_nState == kFormNotFilled || pForm->m_nState == kFormFilled;
            const bool bDone = pForm->m_nState == kFormReported;
            if ((bReported && bDone) || (!bReported && bOpen)) m_pList->Add(new FormDetail(this, pForm));
        }
    }
}

FormDetail* FormDetailLogic::RowAt(int nIndex) const
{
    CControlUI* pItem = m_pList != nullptr ? m_pList->GetItemAt(nIndex) : nullptr;
    return pItem != nullptr ? static_cast<FormDetail*>(pItem->GetInterface(L"FormDetail")) : nullptr;
}

bool FormDetailLogic::HasReportableRows() const
{
    for (int i = 0; m_pList != nullptr && i < m_pList->GetCount(); ++i) {
        FormDetail* pRow = RowAt(i);
        if (pRow != nullptr && pRow->IsEnabled() && pRow->GetInfo().m_nState != kFormReported) return true;
    }
    return false;
}

bool FormDetailLogic::IsAnyRowBusy() const
{
    for (int i = 0; m_pList != nullptr && i < m_pList->GetCount(); ++i) {
        FormDetail* pRow = RowAt(i);
        if (pRow != nullptr && ProgressWindow::IsRecordBusy(&pRow->GetInfo())) return true;
    }
    return false;
}

int FormDetailLogic::GetCompletionState()
{
    int nEnabled = 0, nNotFilled = 0, nReported = 0;
    for (int i = 0; m_pList != nullptr && i < m_pList->GetCount(); ++i) {
        FormDetail* pRow = RowAt(i);
        if (pRow == nullptr || !pRow->IsEnabled()) continue;
        ++nEnabled;
        if (pRow->GetInfo().m_nState == kFormNotFilled) ++nNotFilled;
        if (pRow->GetInfo().m_nState == kFormReported) ++nReported;
    }
    if (nReported == nEnabled) return kCompletionAllDone;
    if (nNotFilled == nEnabled) return kCompletionNothing;
    return kCompletionPartly;
}

void FormDetailLogic::OnClosing()
{
    // Nothing to do: every row reported each save and each report to the channel service
    // when it happened, so closing loses nothing.
}

void FormDetailLogic::ShowReReportNotice()
{
    ShowReReportNotice(kReReportText, kRefillText, kRefillButton);
}

void FormDetailLogic::ShowReReportNotice(LPCTSTR pstrText, LPCTSTR pstrButtonText, LPCTSTR pstrButtonName)
{
    // Reporting again is for an activity still open: in a closed one the new rows could be
    // neither filled nor reported.
    if (!m_bReReport || !m_pActivity->m_bValid) return;
    CControlUI* pArea = FindSubControl(L"reupall");
    if (!HasClass(pArea, L"HorizontalLayoutUI")) return;
    ShowRepeatNotice(static_cast<CHorizontalLayoutUI*>(pArea), pstrText, pstrButtonText, pstrButtonName,
                     MakeDelegate(this, &FormDetailLogic::OnPageButtonEvent));
}

bool FormDetailLogic::ReportAll()
{
    if (m_pList == nullptr) return false;
    const CModalOwner owner(this);
    ProgressWindow progress(m_pActivity->m_nContextId, m_pActivity->m_strContextText, m_pActivity->m_nContextCode);
    std::vector<FormDetail*> sent;
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        FormDetail* pRow = RowAt(i);
        if (pRow == nullptr || !pRow->IsEnabled()) continue;
        CFormFileInfo& info = pRow->GetInfo();
        if (info.m_nState == kFormNotFilled) {
            owner.MessageBox(kNotFilledText, SMB_NOTICE);
            return false;
        }
        // A reported form goes again only as the new row of a refill.
        if (info.m_nState == kFormReported || info.m_strFileName.IsEmpty()) continue;
        progress.m_lstFormBatch.Add(&info);
        sent.push_back(pRow);
    }
    // Filled, says the service, but without data: such a form needs its data first ("修改").
    if (sent.empty()) {
        owner.MessageBox(kNotFilledText, SMB_NOTICE);
        return false;
    }
    if (progress.RunModal(owner) != kTransferSucceeded) {
        owner.MessageBox(kReportFailedText, SMB_ERROR);
        return false;
    }

    // Only what was sent is reported; a form without data stays as it was.
    for (FormDetail* pRow : sent) pRow->GetInfo().m_nState = kFormReported;
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        if (FormDetail* pRow = RowAt(i)) pRow->RefreshState();
    }
    if (m_bReReport) ShowReReportNotice();
    // A form left unreported keeps the button: in batch mode it is the form's only way to
    // be reported.
    const bool bLeft = HasReportableRows();
    if (m_pReportAll != nullptr) {
        m_pReportAll->SetEnabled(bLeft);
        if (!bLeft && !m_bReReport) m_pReportAll->SetVisible(false);
    }
    m_host.OnCompletionChanged();
    return true;
}

bool FormDetailLogic::OnPageButtonEvent(void* pEvent)
{
    auto* pUiEvent = static_cast<TEventUI*>(pEvent);
    if (pUiEvent == nullptr || pUiEvent->pSender == nullptr) return true;
    if (pUiEvent->Type != UIEVENT_BUTTONUP) return true;
    CControlUI* pSender = pUiEvent->pSender;
    const CDuiString sName = pSender->GetName();
    // A delegate is a boundary: nothing may leave it as an exception.
    try {
        // While a transfer holds a row's record, nothing here may send or change it.
        if (sName == L"BtnUpload") {
            if (pSender->IsEnabled() && !IsAnyRowBusy()) static_cast<void>(ReportAll());
            return false;
        }
        if (sName == kRefillButton) {
            if (pSender->IsEnabled() && !IsAnyRowBusy()) Refill(pSender);
            return false;
        }
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"FormDetailLogic::OnPageButtonEvent", __LINE__, L"%s",
                                L"page action failed");
        return false;
    }
    return true;
}

void FormDetailLogic::Refill(CControlUI* pSender)
{
    if (CModalOwner(this).MessageBox(L"确定要重复上报表单吗 ？", SMB_QUESTION) != SMB_YES) return;
    std::vector<std::unique_ptr<CFormFileInfo>> copies = CollectRefillForms();
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        FormDetail* pRow = RowAt(i);
        if (pRow == nullptr) continue;
        ++pRow->GetInfo().m_nRefillAge;
        pRow->RefreshState();
    }
    // Each new row goes on top, so the last collected form ends up first.
    for (const std::unique_ptr<CFormFileInfo>& pCopy : copies) m_pList->AddAt(new FormDetail(this, pCopy.get()), 0);
    pSender->SetEnabled(false);
    m_pReportAll->SetEnabled(true);
    m_pList->NeedUpdate();
    m_pList->NeedParentUpdate();
}

std::vector<std::unique_ptr<CFormFileInfo>> FormDetailLogic::CollectRefillForms() const
{
    std::vector<std::unique_ptr<CFormFileInfo>> copies;
    std::set<int> requirements;
    const BaseLib::CList<CFormFileInfo>& forms = m_pActivity->m_lstForm;
    for (int i = 0; i < forms.GetSize(); ++i) {
        const CFormFileInfo* pForm = forms.GetAt(i);
        if (pForm == nullptr || !requirements.insert(pForm->m_nRequirementId).second) continue;
        auto pCopy = std::make_unique<CFormFileInfo>();
        pCopy->CopyFrom(pForm);
        pCopy->m_nState = kFormNotFilled;
        pCopy->m_strReportInfo.Empty();
        pCopy->m_nId = 0;
        pCopy->m_nRefillAge = 0;
        // A new form has no data yet. Keeping the reported form's file name would make the
        // new form's first save write over the data of the form that was reported.
        pCopy->m_strFileName.Empty();
        copies.push_back(std::move(pCopy));
    }
    return copies;
}
