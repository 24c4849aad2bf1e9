#pragma once
// The one view a requirement page has of the window that holds it. The activity window
// implements it; a test gives a page a small host of its own.
#include <windows.h>

class CActivityInfo;
class ChannelRef;
namespace DuiLib {
class CContainerUI;
}

class IPageHost {
public:
    // The window's own copy of the activity; pages and rows keep their state in it.
    virtual CActivityInfo& GetActivity() = 0;
    // The number the window fetched the activity with.
    virtual int GetActivityNumber() const = 0;
    // The window's reference to the channel service.
    virtual const ChannelRef& GetChannel() const = 0;
    // The native window; the owner of the page's modal windows.
    virtual HWND GetHWND() const = 0;
    // Builds the skin file (relative to the plug-in's folder) with the window's controls and
    // paint manager and adds its root to pPage; a missing or broken skin leaves it empty.
    virtual void BuildPageSkin(DuiLib::CContainerUI* pPage, LPCTSTR pstrSkinFile) = 0;
    // A transfer or report of the page may have changed the activity's completion.
    virtual void OnCompletionChanged() = 0;

protected:
    ~IPageHost() = default;
};
