#include "window/PageSkin.h"
#include "BaseLib/BaseLib.h"
#include "window/DetailWindow.h"

void AddPageSkin(DuiLib::CContainerUI* pPage, DetailWindow* pOwner, LPCTSTR pstrSkinFile, DuiLib::CPaintManagerUI* pManager)
{
    BaseLib::CTString strSkin = JoinPath(GetDllPath(L"Quillbox.dll"), pstrSkinFile);
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* pRoot = builder.Create(strSkin.GetData(), nullptr,
                                               pOwner != nullptr ? pOwner->GetBuilderCallback() : nullptr,
                                               pOwner != nullptr ? pOwner->GetManager() : pManager);
    if (pRoot != nullptr) pPage->Add(pRoot);
    else pPage->RemoveAll();
}
