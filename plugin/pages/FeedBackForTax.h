#pragma once
#include "DuiLib/UIlib.h"
#include "pages/IPage.h"
#include <memory>

class CActivityInfo;
class IPageHost;

// The feedback page: one FeedBackDetail row in FeedBack for every file of every feedback
// group, in group and file order; empty groups and empty entries get none, and a list left
// without rows says that there are no feedback files yet. It takes no part in the activity's
// completion.
class FeedBackForTax : public DuiLib::CVerticalLayoutUI, public IPage {
public:
    explicit FeedBackForTax(IPageHost& host);
    ~FeedBackForTax() override;

    // The page table's entry.
    static std::unique_ptr<IPage> Create(IPageHost& host);

    DuiLib::CControlUI* GetControl() override { return this; }
    void DoInit() override;

    // For the rows.
    CActivityInfo* GetActivity() const { return m_pActivity; }
    // The missing-channel message, once for the page however many rows lack the channel.
    void ShowMissingChannelOnce();

private:
    CActivityInfo* m_pActivity; // the host's record, never changed here
    bool m_bMissingChannelShown = false;
};
