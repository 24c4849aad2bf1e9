#pragma once
// The one place where a skin class name of the plug-in's own controls meets its control. Every
// window of the plug-in (and the tools that show its skins) asks here before DuiLib does.
#include "DuiLib/UIlib.h"

// A new control for the plug-in's class names and the UI extension library's, else null.
// Never throws: the dialog builder skips a node it gets no control for.
DuiLib::CControlUI* CreatePluginControl(LPCTSTR pstrClass);
