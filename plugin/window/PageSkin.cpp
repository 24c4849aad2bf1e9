#include "window/PageSkin.h"
#include "BaseLib/BaseLib.h"
#include "window/DetailWindow.h"

DuiLib::CControlUI* BuildPageSkin(DetailWindow* pOwner, LPCTSTR pstrSkinFile, DuiLib::CPaintManagerUI* pManager)
{
    // The plug-in's folder with a trailing separator: the skin names follow it directly.
    BaseLib::CTString strSkin = GetDllPath(L"Quillbox.dll");
    strSkin += pstrSkinFile;
    DuiLib::CDialogBuilder builder;
    return builder.Create(strSkin.GetData(), nullptr, pOwner != nullptr ? pOwner->GetBuilderCallback() : nullptr,
                          pOwner != nullptr ? pOwner->GetManager() : pManager);
}
