#pragma once
#include "DuiLib/UIlib.h"
#include "Common/CWindowTaskbarIcon.h"
#include "data/CActivityInfo.h"
#include "reader/ChannelRef.h"
#include "pages/IPageHost.h"
#include "reader/IActivityWindow.h"
#include "BaseLib/CTString.h"
#include "UniqueHandle.h"
#include <memory>
#include <vector>

class CQuillbox;
class IChannelProxy;
class IPage;
struct PageKind;

// The one top-level window of an activity: header with title, validity and body text,
// one page per requirement kind in a tab layout, and its own window buttons. It fetches
// its own copy of the activity, merges the stored history into it and reports reading
// and completion to the channel service. It deletes itself when its native window is gone.
class DetailWindow : public DuiLib::WindowImplBase, public IActivityWindow, public IPageHost {
public:
    DetailWindow(CQuillbox* reader, int activityNumber, const wchar_t* activityId);
    ~DetailWindow() override;

    // The reader's side of the window.
    void ShowAndActivate() override;
    // A close requested while an action of the window waits in a modal loop (a transfer, a
    // question, the editor) is put off until that action has returned; see DeferClose.
    void RequestClose(UINT code) override;
    HWND GetHWND() const override;
    void DetachReader() override;

    // The pages' side of the window (GetHWND serves both sides).
    CActivityInfo& GetActivity() override { return m_activity; }
    int GetActivityNumber() const override { return m_nActivity; }
    const ChannelRef& GetChannel() const override { return m_pChannelDll; }
    void BuildPageSkin(DuiLib::CContainerUI* pPage, LPCTSTR pstrSkinFile) override;
    void OnCompletionChanged() override { UpdateCompletion(); }


    // Creates the native window (caption "信息报送"). While this runs the caller owns the
    // object, also when the creation fails half-way; afterwards the native window does.
    HWND CreateNativeWindow();

    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

protected:
    LPCTSTR GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    void OnFinalMessage(HWND hWnd) override;
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    // Combines the completion states of the download, upload and form pages and reports
    // them: once the pages are built, and whenever a page says its completion changed.
    void UpdateCompletion();
    void DeferClose(UINT code);
    void Initialize();
    bool SubscribeWindowButtons();
    bool OnWindowButtonEvent(void* param);
    void MergeHistory();
    bool ShowValidity();
    void BuildPages();
    // The tab layout takes the page; a page it does not take is destroyed.
    IPage* AddPage(std::unique_ptr<IPage> page, LPCTSTR optionName);
    void SelectFirstPage();
    void ReportRead();
    void SelectPageFor(LPCTSTR optionName);
    void NotifyPagesClosing();
    // Files dropped from the shell go to the control under the point or its nearest parent
    // that takes them (IFileDropTarget).
    void OnDropFiles(Handles::unique_hdrop hDrop);
    template <typename T>
    T* FindControl(LPCTSTR name, LPCTSTR className);

    // Declared first so that it is destroyed last: records the channel service created
    // carry code of its library, so the library stays loaded until they are gone.
    ChannelRef m_pChannelDll;
    int m_nActivity;
    IChannelProxy* m_pProxy = nullptr; // m_pChannelDll's
    CActivityInfo m_activity;
    CQuillbox* m_pReader;
    // One entry per page kind, in the page table's order; null for an absent page. The
    // pages themselves are owned by main_area.
    std::vector<IPage*> m_pages;
    CWindowTaskbarIcon m_taskbarIcon;
    BaseLib::CTString m_strActivityId;
    DuiLib::CTabLayoutUI* m_pMainArea = nullptr;
    // Messages of this window being handled now; more than one means a handler waits in a
    // modal loop that dispatches the others.
    int m_nHandling = 0;
    bool m_bClosePending = false;
    UINT m_nPendingCloseCode = 0;
};
