/*
 * Builds the page from its skin file, fills the skin's list with one row per download record, and
 * derives a completion state from those rows. The skin has to be built before FindList is asked,
 * since the list control comes from it. Completion is counted from the rows' own copies of the
 * records, so it follows what happened in the rows and not the activity's list.
 */
#include "pages/DownloadForTax.h"
#include "window/ControlClass.h"
#include "pages/DownloadDetail.h"
#include "BaseLib/BaseLib.h"
#include "data/CActivityInfo.h"
#include "pages/IPageHost.h"

using namespace DuiLib;

namespace {

const wchar_t kSkinFile[] = L"skin/Quillbox/DownloadDetail.xml";
const wchar_t kListName[] = L"TaxFiles";

} // namespace

std::unique_ptr<IPage> DownloadForTax::Create(IPageHost& host)
{
    return std::make_unique<DownloadForTax>(host);
}

DownloadForTax::DownloadForTax(IPageHost& host) : m_host(host), m_pActivity(&host.GetActivity())
{
}

DownloadForTax::~DownloadForTax() = default;

void DownloadForTax::DoInit()
{
    SetAttribute(L"vscrollbar", L"true");
    m_host.BuildPageSkin(this, kSkinFile);

    CListUI* pList = FindList();
    if (pList != nullptr && m_pActivity != nullptr) {
        // A null entry still gets a row, built from an empty record.
        for (int i = 0; i < m_pActivity->m_lstDownload.GetSize(); ++i)
            pList->Add(new DownloadDetail(this, m_pActivity->m_lstDownload.GetAt(i)));
    }
    EnableScrollBar(false, false);
}

int DownloadForTax::GetCompletionState()
{
    CListUI* pList = FindList();
    if (pList == nullptr) return kCompletionNothing;
    int nRows = 0;
    int nDownloaded = 0;
    int nNotDownloaded = 0;
    for (int i = 0; i < pList->GetCount(); ++i) {
        auto* pRow = static_cast<DownloadDetail*>(pList->GetItemAt(i)->GetInterface(DownloadDetail::kInterface));
        if (pRow == nullptr) continue;
        ++nRows;
        nDownloaded += pRow->GetInfo().m_nState == 1;
        nNotDownloaded += pRow->GetInfo().m_nState == 0;
    }
    // With no rows both sides are 0, so testing this first makes an empty list count as done.
    // States 1, 1, 0 give 2 of 3 downloaded and 1 of 3 not downloaded, hence partly.
    if (nDownloaded == nRows) return kCompletionAllDone;
    return nNotDownloaded != nRows ? kCompletionPartly : kCompletionNothing;
}

CListUI* DownloadForTax::FindList()
{
    CControlUI* pList = FindSubControl(kListName);
    if (!HasClass(pList, L"ListUI")) return nullptr;
    return static_cast<CListUI*>(pList);
}
