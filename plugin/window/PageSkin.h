#pragma once
// The skin of a requirement page: a file under the plug-in's folder, built with the activity
// window's builder callback (the plug-in's own controls) and its paint manager.
#include "DuiLib/UIlib.h"

class DetailWindow;

// The built root, or null when the skin is missing or broken. pOwner may be null (a page
// built outside a window); pManager is then the paint manager used.
DuiLib::CControlUI* BuildPageSkin(DetailWindow* pOwner, LPCTSTR pstrSkinFile, DuiLib::CPaintManagerUI* pManager = nullptr);
