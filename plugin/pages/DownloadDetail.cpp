#include "pages/DownloadDetail.h"
#include "pages/DownloadForTax.h"
#include "pages/DownloadSteps.h"
#include "data/CActivityInfo.h"
#include "dialogs/ModalMsgBox.h"
#include "reader/IChannelProxy.h"
#include "pages/IPageHost.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"
#include <cwchar>

using namespace DuiLib;

const wchar_t DownloadDetail::kInterface[] = L"DownloadDetail";

DownloadDetail::DownloadDetail(DownloadForTax* pPage, const CDownLoadFileInfo* pSource) : m_pPage(pPage)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    // Without the channel the row still shows its columns, for an empty record.
    if (m_pProxy != nullptr) m_info.CopyFrom(pSource);
}

DownloadDetail::~DownloadDetail() = default;

LPVOID DownloadDetail::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, kInterface) == 0) return this;
    return ListHorizontalElement::GetInterface(pstrName);
}

void DownloadDetail::DoInit()
{
    SetFixedHeight(CRowStyle::Download.nFixedHeight);
    CRowParts parts = ListRow::BuildRowChildren(this, CRowStyle::Download);
    m_pNameLabel = parts.lstLabels[0];
    m_pStateLabel = parts.lstLabels[1];
    m_pInfoLabel = parts.lstLabels[2];
    m_pActionLayout = parts.pActionLayout;
    RefreshState();
}

void DownloadDetail::RefreshState()
{
    if (m_pActionLayout == nullptr) return;
    DownloadSteps::ShowRecord({m_pNameLabel, m_pStateLabel, m_pInfoLabel, m_pActionLayout}, m_info.m_strDisplayName,
                              m_info, m_pPage->GetActivity()->m_bValid, CRowStyle::Download,
                              MakeDelegate(this, &DownloadDetail::OnActionEvent));
}

bool DownloadDetail::OnActionEvent(void* pEvent)
{
    return ListRow::DispatchAction(pEvent, {{DownloadSteps::kOpenLink, [this] { OpenAction(); }},
                                            {DownloadSteps::kDownloadLink, [this] { DownloadAction(); }}});
}

// A downloaded file whose local copy has gone is fetched again first; that is no new
// download, so only the opening is reported.
void DownloadDetail::OpenAction()
{
    if (DownloadSteps::IsBusy(m_info)) return;
    const CModalOwner owner(this);
    if (!DownloadSteps::IsPresent(m_info) &&
        !DownloadSteps::Fetch(m_info, m_pPage->GetActivity()->m_nContextCode, owner))
        return;
    OpenAndReport(owner);
    RefreshState();
}

void DownloadDetail::DownloadAction()
{
    if (DownloadSteps::IsBusy(m_info)) return;
    const CModalOwner owner(this);
    const int nChoice = DownloadSteps::Choose(m_info, m_info.m_strDisplayName, owner);
    if (nChoice == kFileBoxGiveUp) return;
    if (nChoice == kFileBoxOpen && DownloadSteps::IsPresent(m_info)) {
        // The file is there already: it counts as downloaded, without a transfer, and the
        // activity's completion follows the row's new state.
        m_info.m_nState = 1;
        UpdateCompletion();
    } else {
        const bool bFetched = DownloadSteps::Fetch(m_info, m_pPage->GetActivity()->m_nContextCode, owner);
        if (bFetched) {
            Report(kEventDownloaded);
            UpdateCompletion();
        }
        RefreshState();
        if (!bFetched || nChoice == kFileBoxSaveAs) return;
    }
    RefreshState();
    OpenAndReport(owner);
}

void DownloadDetail::UpdateCompletion()
{
    m_pPage->GetHost().OnCompletionChanged();
}

void DownloadDetail::OpenAndReport(const CModalOwner& owner)
{
    // Only a file that really opened counts as opened: one the user declined to run, or that
    // the shell could not open, is not reported.
    if (DownloadSteps::Open(m_info, owner)) Report(kEventOpened);
}

void DownloadDetail::Report(int nEvent)
{
    if (m_pProxy == nullptr) return;
    const CActivityInfo* pActivity = m_pPage->GetActivity();
    wchar_t szDownloadId[16] = {};
    swprintf(szDownloadId, 16, L"%d", m_info.m_nDownloadId);
    m_pProxy->ReportEvent(pActivity->m_nContextId, pActivity->m_strContextText, szDownloadId, nEvent,
                          pActivity->m_nContextCode);
}
