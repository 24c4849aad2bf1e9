// The tax-patch page's share of the activity's completion, from the states of its rows.
#include "data/Records.h"
#include "pages/DownloadDetail.h"
#include "pages/DownloadForTax.h"
#include "window/CompletionReport.h"
#include "TestPageHost.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Works without a window: the rows are put into the list by hand and the page is asked directly.
// With bWithList false the page is asked before any list exists.
int CompletionOf(const std::vector<int>& states, bool bWithList = true)
{
    TestPageHost host;
    DownloadForTax page(host);
    if (!bWithList) return page.GetCompletionState();
    // The list and its rows are not deleted here, because a DuiLib container by default destroys
    // the controls added to it.
    auto* list = new DuiLib::CListUI;
    list->SetName(L"TaxFiles");
    page.Add(list);
    for (int state : states) {
        CDownLoadFileInfo record;
        record.m_nState = state;
        list->Add(new DownloadDetail(&page, &record));
    }
    return page.GetCompletionState();
}

} // namespace

TEST(DownloadForTaxTest, CompletionFollowsTheDownloadedRows)
{
    // State 1 is downloaded and 0 is new. A state that is neither makes the result partly done,
    // even for {5, -1}, where no row is downloaded.
    const struct {
        const char* what;
        std::vector<int> states;
        int completion;
    } cases[] = {
        {"no row", {}, kCompletionAllDone},
        {"all downloaded", {1, 1, 1}, kCompletionAllDone},
        {"none downloaded", {0, 0}, kCompletionNothing},
        {"a mixture", {0, 1}, kCompletionPartly},
        {"another state among downloaded rows", {1, 5}, kCompletionPartly},
        {"another state among new rows", {0, 5}, kCompletionPartly},
        {"only another state", {5, -1}, kCompletionPartly},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompletionOf(c.states), c.completion) << c.what;
    }
    EXPECT_EQ(CompletionOf({}, false), kCompletionNothing) << "a page without its list has done nothing";
}
