/*
 * Builds the feedback page in its constructor: the skin first, then a flat list of file rows taken
 * from the nested feedback groups. The rows get a pointer back to the page, through which they
 * reach the activity and share a single missing-channel message.
 */
#include "pages/FeedBackForTax.h"
#include "window/ControlClass.h"
#include "pages/FeedBackDetail.h"
#include "BaseLib/BaseLib.h"
#include "data/CActivityInfo.h"
#include "data/CFeedBackInfo.h"
#include "pages/IPageHost.h"
#include "window/ListRow.h"

using namespace DuiLib;

namespace {

const wchar_t kSkinFile[] = L"skin/Quillbox/FeedBack.xml";
const wchar_t kListName[] = L"FeedBack";
const wchar_t kEmptyNoticeName[] = L"nofeedback";

// A list without rows says so in its body, where the rows would be.
void ShowEmptyNotice(CListUI* pList)
{
    auto* pNotice = new CLabelUI;
    pNotice->SetName(kEmptyNoticeName);
    pNotice->SetText(L"暂无反馈文件");
    pNotice->SetFixedHeight(60);
    pNotice->SetFont(2);
    pNotice->SetAttribute(L"textcolor", L"#ff8a94a6");
    pNotice->SetAttribute(L"align", L"center");
    pList->Add(pNotice);
}

} // namespace

std::unique_ptr<IPage> FeedBackForTax::Create(IPageHost& host)
{
    return std::make_unique<FeedBackForTax>(host);
}

FeedBackForTax::FeedBackForTax(IPageHost& host) : m_pActivity(&host.GetActivity())
{
    SetAttribute(L"autofixed", L"true");
    host.BuildPageSkin(this, kSkinFile);

    CControlUI* pList = FindSubControl(kListName);
    if (!HasClass(pList, L"ListUI") || m_pActivity == nullptr) return;
    auto* pFeedBack = static_cast<CListUI*>(pList);
    for (int i = 0; i < m_pActivity->m_lstFeedBack.GetSize(); ++i) {
        const CFeedBackInfo* pGroup = m_pActivity->m_lstFeedBack.GetAt(i);
        if (pGroup == nullptr) continue;
        for (int j = 0; j < pGroup->m_lstFile.GetSize(); ++j) {
            if (const CFeedBackFileInfo* pFile = pGroup->m_lstFile.GetAt(j))
                pFeedBack->Add(new FeedBackDetail(this, pFile));
        }
    }
    // This has to follow the loops, because the notice is itself a list item and would be counted.
    // Rows that lack their channel library are still added, so they keep the notice away.
    if (pFeedBack->GetCount() == 0) ShowEmptyNotice(pFeedBack);
}

FeedBackForTax::~FeedBackForTax() = default;

void FeedBackForTax::DoInit()
{
    // The order matters: the page ends with vertical scrolling enabled and horizontal disabled.
    // Swapped, the two calls would leave both disabled.
    EnableScrollBar(false, false);
    EnableScrollBar(true, false);
}

void FeedBackForTax::ShowMissingChannelOnce()
{
    // Rows call this from their constructors while the page's own constructor still runs; the flag
    // is already false by then through its member initializer.
    if (m_bMissingChannelShown) return;
    m_bMissingChannelShown = true;
    ListRow::ShowMissingChannelMessage();
}
