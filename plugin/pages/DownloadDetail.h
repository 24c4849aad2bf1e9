#pragma once
#include "CustomUI/ListHorizontalElement.h"
#include "data/CDownLoadFileInfo.h"
#include "DuiLib/UIlib.h"
#include "reader/ChannelRef.h"
#include <memory>

class CModalOwner;
class DownloadForTax;
class IChannelProxy;

// One row of the tax-patch page: display name, download state, information and a link to
// download the file or open the downloaded one. It reports downloads and openings to the
// channel service and works on its own copy of the record with its own channel library.
class DownloadDetail : public CustomUI::ListHorizontalElement {
public:
    static const wchar_t kInterface[]; // "DownloadDetail"

    // pSource may be null: the row then shows an empty record.
    DownloadDetail(DownloadForTax* pPage, const CDownLoadFileInfo* pSource);
    ~DownloadDetail() override;

    LPVOID GetInterface(LPCTSTR pstrName) override;
    void DoInit() override;

    // The three columns and the link from the record.
    void RefreshState();
    bool OnActionEvent(void* pEvent);

    const CDownLoadFileInfo& GetInfo() const { return m_info; }

private:
    void OpenAction();
    void DownloadAction();
    void OpenAndReport(const CModalOwner& owner);
    void Report(int nEvent);
    void UpdateCompletion();

    ChannelRef m_pChannelDll;                 // the row's own reference
    IChannelProxy* m_pProxy = nullptr;    // m_pChannelDll's
    CDownLoadFileInfo m_info;
    DownloadForTax* m_pPage;           // owns the list that holds the row
    DuiLib::CLabelUI* m_pNameLabel = nullptr;
    DuiLib::CLabelUI* m_pStateLabel = nullptr;
    DuiLib::CLabelUI* m_pInfoLabel = nullptr;
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
};
