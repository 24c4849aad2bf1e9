#pragma once
// A requirement page's host outside the activity window: a record of its own, the channel a
// test gives it (none by default), no native window, skins built with the plug-in's controls
// and the paint manager of the page, and a count of the completion changes it was told of.
#include "data/CActivityInfo.h"
#include "pages/IPageHost.h"
#include "reader/ChannelRef.h"
#include "window/PageSkin.h"
#include "window/PluginControls.h"

class TestPageHost : public IPageHost, public DuiLib::IDialogBuilderCallback {
public:
    CActivityInfo& GetActivity() override { return m_activity; }
    int GetActivityNumber() const override { return m_nActivityNumber; }
    const ChannelRef& GetChannel() const override { return m_channel; }
    HWND GetHWND() const override { return nullptr; }
    void BuildPageSkin(DuiLib::CContainerUI* pPage, LPCTSTR pstrSkinFile) override
    {
        ++m_nSkinsBuilt;
        AddPageSkin(pPage, pstrSkinFile, this, pPage->GetManager());
    }
    void OnCompletionChanged() override { ++m_nCompletionChanges; }
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override { return CreatePluginControl(pstrClass); }

    CActivityInfo m_activity;
    int m_nActivityNumber = 0;
    ChannelRef m_channel;
    int m_nSkinsBuilt = 0;
    int m_nCompletionChanges = 0;
};
