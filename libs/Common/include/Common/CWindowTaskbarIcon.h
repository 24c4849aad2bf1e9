#pragma once
#include <windows.h>
#include "Common/CommonApi.h"
#include "UniqueHandle.h"

// Gives a top-level window its own taskbar button with the product's icon.
// The window keeps using the icons after Initialize, so this object must live at least
// as long as the window it was attached to (a member of the window object does).
class COMMON_API CWindowTaskbarIcon {
public:
    CWindowTaskbarIcon() = default;
    ~CWindowTaskbarIcon() = default;
    CWindowTaskbarIcon(const CWindowTaskbarIcon&) = delete;
    CWindowTaskbarIcon& operator=(const CWindowTaskbarIcon&) = delete;

    // False for a handle that is not a window or when the icon cannot be loaded; the
    // window is left unchanged then.
    [[nodiscard]] bool Initialize(HWND hwnd);

private:
    [[nodiscard]] bool LoadIcons();

    Handles::unique_hicon m_hBigIcon;
    Handles::unique_hicon m_hSmallIcon;
};
