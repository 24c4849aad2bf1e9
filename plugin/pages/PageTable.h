#pragma once
// The requirement pages of the activity window, in the order of their tabs. Adding a page is
// one entry in PageTable.cpp.
#include <windows.h>
#include <cstddef>
#include <memory>

class CActivityInfo;
class IPage;
class IPageHost;

struct PageKind {
    LPCTSTR pstrOption;                                  // the tab's option in the window's skin
    bool (*pfnHasRecords)(CActivityInfo& activity);      // whether the activity needs the page
    // Builds the page for the host's record; null when it cannot. Null for a kind whose page
    // does not exist. The caller owns the page until the window's tab layout has taken it.
    std::unique_ptr<IPage> (*pfnCreate)(IPageHost& host);
    bool bCountsForCompletion;                           // taken into the activity's completion
};

const PageKind* GetPageKinds(std::size_t& nCount);
