#pragma once
#include "CustomUI/ListHorizontalElement.h"
#include "data/CFeedBackFileInfo.h"
#include "DuiLib/UIlib.h"
#include "reader/ChannelRef.h"
#include <memory>

class FeedBackForTax;
class IChannelProxy;

// One row of the feedback page: file name, download state, information and a link to
// download the file or open the downloaded one. Every refresh tells the channel service the
// row's state. It works on its own copy of the record with its own channel library; without
// the library it stays empty.
class FeedBackDetail : public CustomUI::ListHorizontalElement {
public:
    static const wchar_t kFirstLink[]; // "downfeed": the link of a new row, whatever its state

    FeedBackDetail(FeedBackForTax* pPage, const CFeedBackFileInfo* pSource);
    ~FeedBackDetail() override;

    // The three columns and the link from the record, then UpdateFileState.
    void RefreshState();
    bool OnActionEvent(void* pEvent);

    const CFeedBackFileInfo& GetInfo() const { return m_info; }

private:
    void OpenAction();
    void DownloadAction();

    ChannelRef m_pChannelDll;                 // the row's own reference
    IChannelProxy* m_pProxy = nullptr;    // m_pChannelDll's
    CFeedBackFileInfo m_info;
    FeedBackForTax* m_pPage;           // owns the list that holds the row
    DuiLib::CLabelUI* m_pNameLabel = nullptr;
    DuiLib::CLabelUI* m_pStateLabel = nullptr;
    DuiLib::CLabelUI* m_pInfoLabel = nullptr;
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
};
