#pragma once
// The requirement pages of the activity window, in the order of their tabs. Adding a page is
// one entry in PageTable.cpp.
#include <windows.h>
#include <cstddef>

class CActivityInfo;
class DetailWindow;
class IPage;

struct PageKind {
    LPCTSTR pstrOption;                                  // the tab's option in the window's skin
    bool (*pfnHasRecords)(CActivityInfo& activity);      // whether the activity needs the page
    // Builds the page for the window's own record; null when it cannot. Null for a kind
    // whose page does not exist.
    IPage* (*pfnCreate)(DetailWindow* pWindow, CActivityInfo* pActivity);
    bool bCountsForCompletion;                           // taken into the activity's completion
};

const PageKind* GetPageKinds(std::size_t& nCount);
