#pragma once
#include "DuiLib/UIlib.h"
#include <string>

// Opens any skin file in a real window: the plug-in's own classes (InsideList,
// InsideOption) and CustomUI's come from the plug-in's own control table.
class SkinViewerWindow : public DuiLib::WindowImplBase {
public:
    // Images of the skin are looked up in resourceFolder.
    SkinViewerWindow(std::wstring skinFile, std::wstring resourceFolder, bool bQuitOnClose);

    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
    DuiLib::CPaintManagerUI& Manager() { return m_PaintManager; }

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    LPCTSTR GetWindowClassName() const override;
    void OnFinalMessage(HWND hWnd) override;

private:
    std::wstring m_strSkinFile;
    std::wstring m_strResourceFolder;
    bool m_bQuitOnClose;
};
