#pragma once
#include "DuiLib/UIlib.h"
#include "pages/IPage.h"

class CActivityInfo;
class DetailWindow;

// The tax-patch page: one DownloadDetail row per download record of the activity in TaxFiles
// (an empty record for a null entry), built when DuiLib initialises the page. It counts its
// downloaded rows for the activity's completion.
class DownloadForTax : public DuiLib::CVerticalLayoutUI, public IPage {
public:
    DownloadForTax(CActivityInfo* pActivity, DetailWindow* pOwner);
    ~DownloadForTax() override;

    // The page table's entry.
    static IPage* Create(DetailWindow* pWindow, CActivityInfo* pActivity);

    DuiLib::CControlUI* GetControl() override { return this; }
    // All done when every row is downloaded (or there is none), nothing when none is, partly
    // otherwise; rows in another state count in neither. Nothing without TaxFiles.
    int GetCompletionState() override;
    void DoInit() override;

    // For the rows.
    CActivityInfo* GetActivity() const { return m_pActivity; }
    DetailWindow* GetOwner() const { return m_pOwner; }

private:
    DuiLib::CListUI* FindList();

    CActivityInfo* m_pActivity; // the window's record; not owned, never changed here
    DetailWindow* m_pOwner;     // not owned
};
