/*
 * Lets the user download and open one feedback file, with the shared DownloadSteps doing the work
 * on the row's own record. The constructor paints the row itself and gives it a first link that
 * does not depend on the state; RefreshState later replaces that link by the one the state calls
 * for and reports to the channel service. Both actions decline while a transfer of the record
 * runs, and refresh after each fetch, whether it succeeded or not.
 */
#include "pages/FeedBackDetail.h"
#include "pages/DownloadSteps.h"
#include "pages/FeedBackForTax.h"
#include "data/CActivityInfo.h"
#include "dialogs/ModalMsgBox.h"
#include "reader/IChannelProxy.h"
#include "window/ListRow.h"
#include "window/ModalOwner.h"

using namespace DuiLib;

const wchar_t FeedBackDetail::kFirstLink[] = L"downfeed";

FeedBackDetail::FeedBackDetail(FeedBackForTax* pPage, const CFeedBackFileInfo* pSource) : m_pPage(pPage)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    // Leaving here keeps the label and layout pointers null. RefreshState tests the layout
    // pointer, which thereby also vouches for m_pProxy, used there without a test of its own.
    if (m_pProxy == nullptr) {
        m_pPage->ShowMissingChannelOnce();
        return;
    }
    m_info.CopyFrom(pSource);

    CRowParts parts = ListRow::BuildRowChildren(this, CRowStyle::FeedBack);
    m_pNameLabel = parts.lstLabels[0];
    m_pStateLabel = parts.lstLabels[1];
    m_pInfoLabel = parts.lstLabels[2];
    m_pActionLayout = parts.pActionLayout;
    m_pNameLabel->SetText(m_info.m_strFileName);
    // Any state but 0 is folded to 1, so StateText never returns null here: a record with state 2
    // starts as downloaded.
    m_pStateLabel->SetText(DownloadSteps::StateText(m_info.m_nState != 0 ? 1 : 0));
    m_pInfoLabel->SetText(m_info.m_strDownloadInfo);
    ListRow::AddActionButton(m_pActionLayout, L"下载", kFirstLink, CRowStyle::FeedBack,
                             MakeDelegate(this, &FeedBackDetail::OnActionEvent));
    SetFixedHeight(CRowStyle::FeedBack.nFixedHeight);
}

FeedBackDetail::~FeedBackDetail() = default;

void FeedBackDetail::RefreshState()
{
    if (m_pActionLayout == nullptr) return;
    DownloadSteps::ShowRecord({m_pNameLabel, m_pStateLabel, m_pInfoLabel, m_pActionLayout}, m_info.m_strFileName,
                              m_info, m_pPage->GetActivity()->m_bValid, CRowStyle::FeedBack,
                              MakeDelegate(this, &FeedBackDetail::OnActionEvent));
    m_pProxy->UpdateFileState(m_info.m_nId, m_info.m_nState, m_info.m_strDownloadInfo, kFileStateFile);
}

// The first link names a download, so it starts one.
bool FeedBackDetail::OnActionEvent(void* pEvent)
{
    return ListRow::DispatchAction(pEvent, {{DownloadSteps::kOpenLink, [this] { OpenAction(); }},
                                            {DownloadSteps::kDownloadLink, [this] { DownloadAction(); }},
                                            {kFirstLink, [this] { DownloadAction(); }}});
}

void FeedBackDetail::OpenAction()
{
    if (DownloadSteps::IsBusy(m_info)) return;
    const CModalOwner owner(this);
    if (!DownloadSteps::IsPresent(m_info)) {
        const bool bFetched = DownloadSteps::Fetch(m_info, m_pPage->GetActivity()->m_nContextCode, owner);
        // Every download attempt ends with the row's state shown and reported.
        RefreshState();
        if (!bFetched) return;
    }
    static_cast<void>(DownloadSteps::Open(m_info, owner));
}

void FeedBackDetail::DownloadAction()
{
    if (DownloadSteps::IsBusy(m_info)) return;
    const CModalOwner owner(this);
    const int nChoice = DownloadSteps::Choose(m_info, m_pNameLabel->GetText(), owner);
    if (nChoice == kFileBoxGiveUp) return;
    // Save-as fetches even if the file is there and ends without opening it. Open fetches only a
    // missing file, then goes on to open it.
    if (nChoice != kFileBoxOpen || !DownloadSteps::IsPresent(m_info)) {
        const bool bFetched = DownloadSteps::Fetch(m_info, m_pPage->GetActivity()->m_nContextCode, owner);
        RefreshState();
        if (!bFetched || nChoice == kFileBoxSaveAs) return;
    }
    static_cast<void>(DownloadSteps::Open(m_info, owner));
}
