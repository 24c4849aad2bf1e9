/*
 * Carries one notification from the control that sent it to INotifyUI::Notify, by reference.
 */
#pragma once
#include "CDuiString.h"

namespace DuiLib {

struct TNotifyUI {
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

} // namespace DuiLib
