#pragma once
// The skin of a requirement page: a file under the plug-in's folder, built with the activity
// window's builder callback (the plug-in's own controls) and its paint manager.
#include "DuiLib/UIlib.h"

// Builds the skin and adds its root to pPage; a missing or broken skin leaves the page empty.
void AddPageSkin(DuiLib::CContainerUI* pPage, LPCTSTR pstrSkinFile, DuiLib::IDialogBuilderCallback* pCallback,
                 DuiLib::CPaintManagerUI* pManager);
