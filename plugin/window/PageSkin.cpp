/*
 * Builds a skin file found relative to Quillbox.dll's location and hangs its root under the page;
 * existing children stay on success and are removed on failure.
 */
#include "window/PageSkin.h"
#include "BaseLib/BaseLib.h"

void AddPageSkin(DuiLib::CContainerUI* pPage, LPCTSTR pstrSkinFile, DuiLib::IDialogBuilderCallback* pCallback,
                 DuiLib::CPaintManagerUI* pManager)
{
    BaseLib::CTString strSkin = JoinPath(GetDllPath(L"Quillbox.dll"), pstrSkinFile);
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* pRoot = builder.Create(strSkin.GetData(), nullptr, pCallback, pManager);
    if (pRoot != nullptr) pPage->Add(pRoot);
    else pPage->RemoveAll();
}
