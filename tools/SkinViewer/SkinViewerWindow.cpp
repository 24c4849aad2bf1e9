/*
 * Supplies the DuiLib window base with a skin file and resource folder chosen at run time, and
 * with the plug-in's controls. The base asks for these through the overrides while it builds the
 * window.
 */
#include "SkinViewerWindow.h"
#include "window/PluginControls.h"
#include <shlwapi.h>

SkinViewerWindow::SkinViewerWindow(std::wstring skinFile, std::wstring resourceFolder, bool bQuitOnClose)
    : m_strSkinFile(std::move(skinFile)), m_strResourceFolder(std::move(resourceFolder)), m_bQuitOnClose(bQuitOnClose)
{
}

DuiLib::CControlUI* SkinViewerWindow::CreateControl(LPCTSTR pstrClass)
{
    // The plug-in's table is asked first; a class it does not know goes to the base.
    if (DuiLib::CControlUI* pControl = CreatePluginControl(pstrClass)) return pControl;
    return WindowImplBase::CreateControl(pstrClass);
}

DuiLib::CDuiString SkinViewerWindow::GetSkinFolder()
{
    // The window looks for resources in the instance folder followed by this folder, so the
    // resource folder is given relative to the instance folder.
    wchar_t relative[MAX_PATH] = {};
    const DuiLib::CDuiString instance = DuiLib::CPaintManagerUI::GetInstancePath();
    // From C:\app\bin to C:\app\skins this gives ..\skins. It fails when the paths share no root,
    // as on two drives.
    if (::PathRelativePathToW(relative, instance.GetData(), FILE_ATTRIBUTE_DIRECTORY,
                              m_strResourceFolder.c_str(), FILE_ATTRIBUTE_DIRECTORY))
        return relative;
    return L"";
}

DuiLib::CDuiString SkinViewerWindow::GetSkinFile()
{
    return m_strSkinFile.c_str();
}

LPCTSTR SkinViewerWindow::GetWindowClassName() const
{
    return L"QuillSkinViewer";
}

void SkinViewerWindow::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    if (m_bQuitOnClose) ::PostQuitMessage(0);
}
