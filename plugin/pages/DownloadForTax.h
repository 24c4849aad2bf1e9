#pragma once
#include "DuiLib/UIlib.h"
#include "pages/IPage.h"
#include <memory>

class CActivityInfo;
class IPageHost;

// The tax-patch page: one DownloadDetail row per download record of the activity in TaxFiles
// (an empty record for a null entry), built when DuiLib initialises the page. It counts its
// downloaded rows for the activity's completion.
class DownloadForTax : public DuiLib::CVerticalLayoutUI, public IPage {
public:
    explicit DownloadForTax(IPageHost& host);
    ~DownloadForTax() override;

    // The page table's entry.
    static std::unique_ptr<IPage> Create(IPageHost& host);

    DuiLib::CControlUI* GetControl() override { return this; }
    // All done when every row is downloaded (or there is none), nothing when none is, partly
    // otherwise; rows in another state count in neither. Nothing without TaxFiles.
    int GetCompletionState() override;
    void DoInit() override;

    // For the rows.
    CActivityInfo* GetActivity() const { return m_pActivity; }
    IPageHost& GetHost() const { return m_host; }

private:
    DuiLib::CListUI* FindList();

    IPageHost& m_host;
    CActivityInfo* m_pActivity; // the host's record, never changed here
};
