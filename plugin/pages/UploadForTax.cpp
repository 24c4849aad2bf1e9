#include "pages/UploadForTax.h"
#include "window/ControlClass.h"
#include "pages/ManSelectDetail.h"
#include "pages/UploadChoice.h"
#include "pages/UploadDetail.h"
#include "pages/UploadRequirements.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "data/CActivityInfo.h"
#include "data/CRequirementQuery.h"
#include "data/Records.h"
#include "dialogs/ProgressWindow.h"
#include "MsgBox/SMessageBoxEx.h"
#include "reader/ChannelReportBatch.h"
#include "reader/LogLines.h"
#include "window/CompletionReport.h"
#include "pages/IPageHost.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"
#include "window/RepeatNotice.h"
#include "ModulePath.h"
#include <shellapi.h>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <set>
#include "window/PageSkin.h"

using namespace DuiLib;

namespace {

const wchar_t kSkinFile[] = L"skin/Quillbox/UploadDetail.xml";
const wchar_t kStartUpdate[] = L"StartUpdate";
const wchar_t kReselect[] = L"Reselect";

// Requirement types as this page reads them.
constexpr int kRequiredFile = 0;
constexpr int kRequiredFileAlt = 1;
constexpr int kFreeUpload = CRequirement::kUpload;

// The largest batch of required files: exactly this many bytes still go.
constexpr __int64 kBatchLimit = 100LL * 1024 * 1024;

// The skin's format text with each "%s" or "%d" replaced by the next value, in order, and
// "%%" by "%". The format comes from a file, so it never reaches printf: a stray "%n" or a
// missing value stays text.
BaseLib::CTString FillFormat(LPCTSTR pstrFormat, std::initializer_list<LPCTSTR> values)
{
    BaseLib::CTString strText;
    auto next = values.begin();
    for (const wchar_t* p = pstrFormat != nullptr ? pstrFormat : L""; *p != L'\0'; ++p) {
        if (p[0] == L'%' && p[1] == L'%') {
            strText += L'%';
            ++p;
        } else if (p[0] == L'%' && (p[1] == L's' || p[1] == L'd') && next != values.end()) {
            strText += *next != nullptr ? *next : L"";
            ++next;
            ++p;
        } else {
            strText += *p;
        }
    }
    return strText;
}

// Header, rows and the list's border of one pixel above and below.
int ListHeightForRows(CListUI* pList, int nMinRowHeight)
{
    int nHeight = 2;
    if (CControlUI* pHeader = pList->GetHeader()) nHeight += pHeader->GetFixedHeight();
    for (int i = 0; i < pList->GetCount(); ++i) nHeight += pList->GetItemAt(i)->GetFixedHeight();
    return pList->GetCount() > 0 ? nHeight : nHeight + nMinRowHeight;
}

bool Contains(const RECT& rc, POINT pt)
{
    return ::PtInRect(&rc, pt) != FALSE;
}

} // namespace

std::unique_ptr<IPage> UploadForTax::Create(IPageHost& host)
{
    return std::make_unique<UploadForTax>(host);
}

UploadForTax::UploadForTax(IPageHost& host) : m_host(host), m_pActivity(&host.GetActivity())
{
    SetAttribute(L"vscrollbar", L"true");
    m_host.BuildPageSkin(this, kSkinFile);

    CControlUI* pMust = FindSubControl(L"MustUpload");
    CControlUI* pReady = FindSubControl(L"ReadyUpload");
    CControlUI* pStart = FindSubControl(kStartUpdate);
    if (HasClass(pReady, L"ListUI")) m_pReadyUpload = static_cast<CListUI*>(pReady);
    if (!HasClass(pMust, L"ListUI") || !HasClass(pStart, L"ButtonUI")) {
        // A skin without them shows an empty page rather than half of one.
        CLog::Instance()->LogEx(CLog::kLevel, L"UploadForTax::UploadForTax", __LINE__, L"%s",
                                L"the upload skin lacks MustUpload or StartUpdate");
        m_pReadyUpload = nullptr;
        return;
    }
    m_pMustUpload = static_cast<CListUI*>(pMust);
    m_pStartUpdate = static_cast<CButtonUI*>(pStart);

    m_requirements = UploadRequirements(m_pActivity->m_lstRequirement);
    FillMustUpload();
    FillReadyUpload();
    if (m_pActivity->m_bValid) ShowReadyArea();
    if (m_pMustUpload->GetCount() == 0) m_pMustUpload->SetVisible(false);

    const bool bHasUploads = !m_pActivity->m_lstUpload.IsEmpty();
    if (!m_pActivity->m_bValid) {
        m_pStartUpdate->SetVisible(false);
    } else {
        m_pStartUpdate->OnEvent += MakeDelegate(this, &UploadForTax::OnPageButtonEvent);
        m_pStartUpdate->SetVisible(bHasUploads && !m_requirements.IsUploadEach());
        // Files dropped from the shell count as picked, while picking is possible at all.
        if (HWND hWnd = m_host.GetHWND()) ::DragAcceptFiles(hWnd, TRUE);
    }
    if (bHasUploads && GetCompletionState() == kCompletionAllDone && !m_requirements.IsUploadEach()) {
        m_pStartUpdate->SetEnabled(false);
        ShowReUploadNotice();
    }
}

UploadForTax::~UploadForTax() = default;

LPVOID UploadForTax::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, kFileDropTargetInterface) == 0)
        return static_cast<IFileDropTarget*>(this);
    return CVerticalLayoutUI::GetInterface(pstrName);
}

void UploadForTax::DoInit()
{
    EnableScrollBar(false, false);
    EnableScrollBar(true, false);
}

int UploadForTax::FindRequirementType(int nRequirementId) const
{
    const BaseLib::CList<CRequirement>& requirements = m_pActivity->m_lstRequirement;
    for (int i = 0; i < requirements.GetSize(); ++i) {
        const CRequirement* pRequirement = requirements.GetAt(i);
        if (pRequirement != nullptr && pRequirement->m_nId == nRequirementId) return pRequirement->m_nType;
    }
    return -1;
}

void UploadForTax::UpdateListLayout(CListUI* pList)
{
    if (pList == nullptr) return;
    FitListsToRows();
    pList->NeedUpdate();
    pList->NeedParentUpdate();
}

void UploadForTax::FitListsToRows()
{
    // Two lists that share the page's height would each show a row or two behind their own
    // scroll bars; with the free area shown both are as tall as their rows and the page
    // scrolls instead.
    CControlUI* pArea = FindSubControl(L"ReadyArea");
    auto* pAreaLayout = pArea != nullptr ? static_cast<CContainerUI*>(pArea->GetInterface(L"Container")) : nullptr;
    if (pAreaLayout == nullptr || !pArea->IsVisible() || m_pReadyUpload == nullptr || m_pMustUpload == nullptr) return;
    m_pMustUpload->SetFixedHeight(ListHeightForRows(m_pMustUpload, CRowStyle::Upload.nFixedHeight));
    int nAreaHeight = pAreaLayout->GetChildPadding() * (pAreaLayout->GetCount() - 1);
    for (int i = 0; i < pAreaLayout->GetCount(); ++i) {
        CControlUI* pChild = pAreaLayout->GetItemAt(i);
        if (pChild == m_pReadyUpload) {
            m_pReadyUpload->SetFixedHeight(ListHeightForRows(m_pReadyUpload, CRowStyle::ManSelect.nFixedHeight));
        }
        nAreaHeight += pChild->GetFixedHeight();
    }
    pArea->SetFixedHeight(nAreaHeight);
}

void UploadForTax::FillMustUpload()
{
    // Files still to be uploaded first, then the uploaded ones. A record whose data the
    // service got wrong needs a new file, so it stands with the first group, once: a second
    // row for the same record would ask for the same file twice before a batch could go.
    const BaseLib::CList<CUploadFileInfo>& uploads = m_pActivity->m_lstUpload;
    for (bool bUploadedPass : {false, true}) {
        for (int i = 0; i < uploads.GetSize(); ++i) {
            const CUploadFileInfo* pRecord = uploads.GetAt(i);
            if (pRecord == nullptr) continue;
            if (bUploadedPass != (pRecord->m_nState == kUploadSent)) continue;
            const int nType = FindRequirementType(pRecord->m_nRequirementId);
            if (nType == kRequiredFile || nType == kRequiredFileAlt) m_pMustUpload->Add(new UploadDetail(this, pRecord));
        }
    }
    UpdateListLayout(m_pMustUpload);
}

void UploadForTax::FillReadyUpload()
{
    if (m_pReadyUpload == nullptr) return;
    const BaseLib::CList<CUploadFileInfo>& uploads = m_pActivity->m_lstUpload;
    const BaseLib::CList<CRequirement>& requirements = m_pActivity->m_lstRequirement;
    for (int i = 0; i < uploads.GetSize(); ++i) {
        const CUploadFileInfo* pRecord = uploads.GetAt(i);
        if (pRecord == nullptr) continue;
        for (int j = 0; j < requirements.GetSize(); ++j) {
            const CRequirement* pRequirement = requirements.GetAt(j);
            if (pRequirement != nullptr && pRequirement->m_nId == pRecord->m_nRequirementId &&
                pRequirement->m_nType == kFreeUpload)
                m_pReadyUpload->AddAt(new ManSelectDetail(this, pRecord), 0);
        }
    }
}

void UploadForTax::ShowReadyArea()
{
    CControlUI* pArea = FindSubControl(L"ReadyArea");
    if (pArea == nullptr) return;
    if (m_requirements.GetMaxFiles() == -1) {
        pArea->SetVisible(false);
        return;
    }
    pArea->SetVisible(true);
    CControlUI* pDesc = FindSubControl(L"desc");
    if (HasClass(pDesc, L"RichEditUI")) pDesc->SetText(FillFormat(pDesc->GetUserData(), {m_requirements.GetFreeDesc()}));
    CControlUI* pMaxNum = FindSubControl(L"maxNum");
    if (HasClass(pMaxNum, L"LabelUI")) {
        wchar_t count[16];
        swprintf(count, 16, L"%d", m_requirements.GetMaxFiles());
        pMaxNum->SetText(FillFormat(pMaxNum->GetUserData(), {count, m_requirements.GetFreeExt()}));
    }
    AddEmptySlot();
}

void UploadForTax::AddEmptySlot()
{
    // A closed activity takes no new files, also after a free file was removed.
    if (m_pReadyUpload == nullptr || !m_pActivity->m_bValid) return;
    if (m_pReadyUpload->GetCount() < m_requirements.GetMaxFiles()) m_pReadyUpload->Add(new ManSelectDetail(this, nullptr));
    UpdateListLayout(m_pReadyUpload);
}

UploadDetail* UploadForTax::RequiredRowAt(int nIndex) const
{
    CControlUI* pItem = m_pMustUpload != nullptr ? m_pMustUpload->GetItemAt(nIndex) : nullptr;
    return pItem != nullptr ? static_cast<UploadDetail*>(pItem->GetInterface(L"UploadDetail")) : nullptr;
}

ManSelectDetail* UploadForTax::FreeRowAt(int nIndex) const
{
    CControlUI* pItem = m_pReadyUpload != nullptr ? m_pReadyUpload->GetItemAt(nIndex) : nullptr;
    return pItem != nullptr ? static_cast<ManSelectDetail*>(pItem->GetInterface(L"ManSelectDetail")) : nullptr;
}

ManSelectDetail* UploadForTax::EmptySlot() const
{
    for (int i = 0; m_pReadyUpload != nullptr && i < m_pReadyUpload->GetCount(); ++i) {
        ManSelectDetail* pRow = FreeRowAt(i);
        if (pRow != nullptr && pRow->IsEmptySlot()) return pRow;
    }
    return nullptr;
}

bool UploadForTax::IsPathUnique(LPCTSTR pstrPath, const ManSelectDetail* pRow) const
{
    if (m_pReadyUpload == nullptr) return false;
    const std::wstring strPath = pstrPath != nullptr ? pstrPath : L"";
    for (int i = 0; i < m_pReadyUpload->GetCount(); ++i) {
        ManSelectDetail* pOther = FreeRowAt(i);
        if (pOther != nullptr && pOther != pRow && Handles::IsSamePath(pOther->GetPathText().GetData(), strPath)) return false;
    }
    return true;
}

void UploadForTax::RemoveRow(ManSelectDetail* pRow)
{
    if (m_pReadyUpload == nullptr) return;
    bool bOthersFilled = true;
    for (int i = 0; i < m_pReadyUpload->GetCount(); ++i) {
        ManSelectDetail* pOther = FreeRowAt(i);
        if (pOther != nullptr && pOther != pRow && pOther->GetPathText().IsEmpty()) bOthersFilled = false;
    }
    m_pReadyUpload->Remove(pRow);
    if (bOthersFilled) AddEmptySlot();
    UpdateListLayout(m_pReadyUpload);
}

int UploadForTax::GetCompletionState()
{
    int nEnabled = 0, nSent = 0, nNotSent = 0;
    for (int i = 0; m_pMustUpload != nullptr && i < m_pMustUpload->GetCount(); ++i) {
        UploadDetail* pRow = RequiredRowAt(i);
        if (pRow == nullptr || !pRow->IsEnabled()) continue;
        ++nEnabled;
        if (pRow->GetInfo().m_nState == kUploadSent) ++nSent;
        else if (pRow->GetInfo().m_nState == kUploadNotSent) ++nNotSent;
    }
    if (nSent == nEnabled) return kCompletionAllDone;
    if (nNotSent == nEnabled) return kCompletionNothing;
    return kCompletionPartly;
}

std::vector<UploadDetail*> UploadForTax::BatchRows() const
{
    // A row uploaded before keeps the file the service has: in batch mode it offers no new
    // pick, so sending it again would only send the same file twice, and its local copy may
    // be long gone (a record from the history).
    std::vector<UploadDetail*> rows;
    for (int i = 0; m_pMustUpload != nullptr && i < m_pMustUpload->GetCount(); ++i) {
        UploadDetail* pRow = RequiredRowAt(i);
        if (pRow != nullptr && pRow->IsEnabled() && pRow->GetInfo().m_nState != kUploadSent) rows.push_back(pRow);
    }
    return rows;
}

bool UploadForTax::IsAnyRowBusy(const std::vector<UploadDetail*>& rows)
{
    for (UploadDetail* pRow : rows) {
        if (ProgressWindow::IsRecordBusy(&pRow->GetInfo())) return true;
    }
    return false;
}

std::vector<UploadDetail*> UploadForTax::AllRequiredRows() const
{
    std::vector<UploadDetail*> rows;
    for (int i = 0; m_pMustUpload != nullptr && i < m_pMustUpload->GetCount(); ++i) {
        if (UploadDetail* pRow = RequiredRowAt(i)) rows.push_back(pRow);
    }
    return rows;
}

bool UploadForTax::CheckAllAdded()
{
    if (m_pMustUpload == nullptr || m_pStartUpdate == nullptr) return false;
    for (UploadDetail* pRow : BatchRows()) {
        if (pRow->IsFileReady()) continue;
        CModalOwner(this).MessageBox(L"尚有文件未添加，请添加完成后再上传", SMB_ERROR);
        return false;
    }
    return true;
}

void UploadForTax::ShowReUploadNotice()
{
    // A closed activity takes no new files: fresh rows there could be neither picked nor sent.
    if (m_requirements.IsUploadEach() || !m_requirements.IsReUpload() || !m_pActivity->m_bValid) return;
    CControlUI* pHolder = FindSubControl(L"reupall");
    if (!HasClass(pHolder, L"HorizontalLayoutUI")) return;
    ShowRepeatNotice(static_cast<CHorizontalLayoutUI*>(pHolder), L"如需重复上传，请点击", L"重新选择", kReselect,
                     MakeDelegate(this, &UploadForTax::OnPageButtonEvent));
}

bool UploadForTax::OnPageButtonEvent(void* pEvent)
{
    auto* pUiEvent = static_cast<TEventUI*>(pEvent);
    if (pUiEvent == nullptr || pUiEvent->pSender == nullptr) return true;
    if (pUiEvent->Type != UIEVENT_BUTTONUP) return true;
    CControlUI* pSender = pUiEvent->pSender;
    const CDuiString sName = pSender->GetName();
    const bool bStart = sName == kStartUpdate;
    if (!bStart && sName != kReselect) return true;
    if (!pSender->IsEnabled()) return true;
    // A delegate is a boundary: nothing may leave it as an exception.
    try {
        if (bStart) StartUpdate(pSender);
        else Reselect(pSender);
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"UploadForTax::OnPageButtonEvent", __LINE__, L"%s",
                                L"page action failed");
    }
    return false;
}

void UploadForTax::StartUpdate(CControlUI* pSender)
{
    const std::vector<UploadDetail*> rows = BatchRows();
    // A second press while the first batch still runs: that batch holds the records.
    if (IsAnyRowBusy(rows)) return;
    if (!CheckAllAdded()) return;
    const CModalOwner owner(this);
    ProgressWindow progress(m_pActivity->m_nContextId, m_pActivity->m_strContextText, m_pActivity->m_nContextCode);
    __int64 nTotal = 0;
    bool bTooLarge = false;
    for (UploadDetail* pRow : rows) {
        CUploadFileInfo& info = pRow->GetInfo();
        const __int64 nSize = QueryFileSize(JoinPath(info.m_strLocalFolder, info.m_strFileName));
        // A file whose size cannot be read (gone, locked away, a folder) would lower the
        // total; it fails the batch before anything is sent.
        if (nSize < 0) {
            owner.MessageBox(kUploadFailedText, SMB_ERROR);
            return;
        }
        if (nSize > kBatchLimit - nTotal) bTooLarge = true;
        else nTotal += nSize;
        progress.m_lstUploadBatch.Add(&info);
    }
    // Nothing to send (every required row greyed or uploaded, or none at all): an empty batch
    // would make the progress window report forms instead.
    if (progress.m_lstUploadBatch.IsEmpty()) return;
    if (m_pMustUpload->GetCount() > 0 && bTooLarge) {
        owner.MessageBox(L"上传文件过大，请精简后再上传", SMB_ERROR);
        return;
    }
    if (progress.RunModal(owner) != kTransferSucceeded) {
        owner.MessageBox(kUploadFailedText, SMB_ERROR);
        return;
    }
    {
        // Each row reports its new state: one durable write for all of them.
        const ChannelReportBatch batch;
        for (UploadDetail* pRow : AllRequiredRows()) pRow->RefreshState();
    }
    m_host.OnCompletionChanged();
    if (!m_requirements.IsUploadEach()) {
        if (m_requirements.IsReUpload()) ShowReUploadNotice();
        else pSender->SetVisible(false);
    }
    pSender->SetEnabled(false);
}

std::vector<std::unique_ptr<CUploadFileInfo>> UploadForTax::CollectReuploadCopies() const
{
    std::vector<std::unique_ptr<CUploadFileInfo>> copies;
    std::set<int> requirements;
    const CRequirementQuery query(m_pActivity->m_lstRequirement);
    const BaseLib::CList<CUploadFileInfo>& uploads = m_pActivity->m_lstUpload;
    for (int i = 0; i < uploads.GetSize(); ++i) {
        const CUploadFileInfo* pRecord = uploads.GetAt(i);
        if (pRecord == nullptr || query.IsUploadRequirement(pRecord->m_nRequirementId)) continue;
        if (!requirements.insert(pRecord->m_nRequirementId).second) continue;
        auto pCopy = std::make_unique<CUploadFileInfo>();
        pCopy->CopyFrom(pRecord);
        pCopy->m_strLocalFolder.Empty();
        pCopy->m_strFileName.Empty();
        pCopy->m_strUploadInfo.Empty();
        pCopy->m_nState = kUploadNotSent;
        pCopy->m_nId = 0;
        pCopy->m_nRefillAge = 0;
        copies.push_back(std::move(pCopy));
    }
    return copies;
}

void UploadForTax::Reselect(CControlUI* pSender)
{
    // Every required row's refill age changes: not while a transfer holds one of them.
    if (IsAnyRowBusy(AllRequiredRows())) return;
    if (CModalOwner(this).MessageBox(L"确定要重复上传文件吗 ？", SMB_QUESTION) != SMB_YES) return;
    for (UploadDetail* pRow : AllRequiredRows()) {
        ++pRow->GetInfo().m_nRefillAge;
        pRow->RefreshState();
    }
    // Each new row goes on top, so the last collected file ends up first.
    for (const std::unique_ptr<CUploadFileInfo>& pCopy : CollectReuploadCopies())
        m_pMustUpload->AddAt(new UploadDetail(this, pCopy.get()), 0);
    if (m_pMustUpload->GetCount() > 0) m_pMustUpload->SetVisible(true);
    UpdateListLayout(m_pMustUpload);
    pSender->SetEnabled(false);
    m_pStartUpdate->SetEnabled(true);
}

bool UploadForTax::OnFilesDropped(POINT pt, const std::vector<BaseLib::CTString>& paths)
{
    if (!m_pActivity->m_bValid || paths.empty() || m_pMustUpload == nullptr) return false;
    if (m_pMustUpload->IsVisible() && Contains(m_pMustUpload->GetPos(), pt)) {
        for (int i = 0; i < m_pMustUpload->GetCount(); ++i) {
            UploadDetail* pRow = RequiredRowAt(i);
            if (pRow == nullptr || !pRow->IsVisible() || !Contains(pRow->GetPos(), pt)) continue;
            // One file per row: which of several the user meant is not ours to guess.
            if (paths.size() > 1) {
                CModalOwner(this).MessageBox(L"每项资料只能添加一个文件", SMB_ERROR);
                return true;
            }
            CUploadChoice choice;
            if (!choice.SetPath(paths.front())) return false;
            return pRow->DropFile(choice);
        }
        return false;
    }
    if (m_pReadyUpload != nullptr && m_pReadyUpload->IsVisible() && Contains(m_pReadyUpload->GetPos(), pt)) {
        DropOnFreeList(paths);
        return true;
    }
    return false;
}

void UploadForTax::DropOnFreeList(const std::vector<BaseLib::CTString>& paths)
{
    // Each file fills the empty slot, which brings the next one, until the limit; the
    // first file refused ends the drop with its message.
    for (const BaseLib::CTString& strPath : paths) {
        ManSelectDetail* pSlot = EmptySlot();
        if (pSlot == nullptr) return;
        CUploadChoice choice;
        if (!choice.SetPath(strPath)) return;
        if (!pSlot->DropFile(choice)) return;
    }
}
