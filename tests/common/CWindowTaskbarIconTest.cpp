/*
 * Gives hidden test windows their icons through CWindowTaskbarIcon and reads the outcome back from
 * the windows themselves. WindowIcon asks a window for its icon, IconSize measures it and
 * IconPixel draws it to sample a colour, so the tests need no access to the object's internals.
 * Windows and GDI objects are held by owning handles that clean up at the end of their scope.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include "Common/CWindowTaskbarIcon.h"
#include "UniqueHandle.h"

namespace {

struct WindowClass {
    WindowClass()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TaskbarIconTestWindow";
        ::RegisterClassW(&wc);
    }
};

Handles::unique_hwnd MakeWindow(DWORD exStyle)
{
    // A function-local static registers the class once, on the first call, before any window of it
    // is created.
    static WindowClass registered;
    return Handles::unique_hwnd(::CreateWindowExW(exStyle, L"TaskbarIconTestWindow", L"t",
                                                  WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                                  nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

HICON WindowIcon(HWND hwnd, WPARAM which)
{
    // The window only lends this handle; the caller must not destroy it.
    return reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, which, 0));
}

SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    // A null or already destroyed icon gives {0, 0}, which lets a size above zero prove that a
    // handle is still alive.
    if (!icon || !::GetIconInfo(icon, &info)) return {0, 0};
    // GetIconInfo creates both bitmaps for the caller, who must delete them. A monochrome icon has
    // no colour bitmap, so the mask is measured instead.
    Handles::unique_hbitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    ::GetObjectW(color ? color.Get() : mask.Get(), sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// The colour of the icon drawn on white at (x, y).
COLORREF IconPixel(HICON icon, int size, int x, int y)
{
    Handles::unique_window_dc screen(nullptr);
    Handles::unique_hdc dc(::CreateCompatibleDC(screen.Get()));
    // Made from the screen DC, since a fresh memory DC is monochrome and would lose the colour.
    Handles::unique_hbitmap bitmap(::CreateCompatibleBitmap(screen.Get(), size, size));
    // Declared last and so undone first: the bitmap is deselected before it and the DC are
    // deleted.
    Handles::select_object keep(dc.Get(), bitmap.Get());
    RECT all{0, 0, size, size};
    ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::DrawIconEx(dc.Get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    return ::GetPixel(dc.Get(), x, y);
}

} // namespace

TEST(CWindowTaskbarIcon, GivesTheWindowBothProductIconsAndATaskbarButton)
{
    // Starts from no style, the one that hides the taskbar button and the one that is wanted,
    // which must all end the same.
    for (DWORD exStyle : {DWORD{0}, DWORD{WS_EX_TOOLWINDOW}, DWORD{WS_EX_APPWINDOW}}) {
        SCOPED_TRACE(exStyle);
        auto window = MakeWindow(exStyle);
        ASSERT_TRUE(window);
        CWindowTaskbarIcon icon;
        ASSERT_TRUE(icon.Initialize(window.Get()));

        LONG_PTR style = ::GetWindowLongPtrW(window.Get(), GWL_EXSTYLE);
        EXPECT_TRUE(style & WS_EX_APPWINDOW);
        EXPECT_FALSE(style & WS_EX_TOOLWINDOW);

        HICON big = WindowIcon(window.Get(), ICON_BIG), small = WindowIcon(window.Get(), ICON_SMALL);
        ASSERT_NE(big, nullptr);
        ASSERT_NE(small, nullptr);
        EXPECT_NE(big, small);
        int cx = ::GetSystemMetrics(SM_CXICON), smallCx = ::GetSystemMetrics(SM_CXSMICON);
        EXPECT_EQ(IconSize(big).cx, cx);
        EXPECT_EQ(IconSize(small).cx, smallCx);
        // The product icon is a blue square: its top middle is blue, not a system default.
        COLORREF top = IconPixel(big, cx, cx / 2, cx / 8);
        EXPECT_GT(GetBValue(top), 180) << std::hex << top;
        // The white background has red 255, so a transparent pixel fails here even though its blue
        // is high.
        EXPECT_LT(GetRValue(top), 140) << std::hex << top;
    }
}

TEST(CWindowTaskbarIcon, OneObjectServesASecondWindowWithoutFreeingTheFirstWindowsIcons)
{
    auto first = MakeWindow(0), second = MakeWindow(0);
    CWindowTaskbarIcon icon;
    ASSERT_TRUE(icon.Initialize(first.Get()));
    ASSERT_TRUE(icon.Initialize(second.Get()));
    // Read after the second Initialize, when icons replaced and freed by it would leave this
    // handle dead.
    HICON firstIcon = WindowIcon(first.Get(), ICON_BIG);
    EXPECT_EQ(firstIcon, WindowIcon(second.Get(), ICON_BIG));
    EXPECT_GT(IconSize(firstIcon).cx, 0);
}

TEST(CWindowTaskbarIcon, RefusesHandlesThatAreNotWindows)
{
    CWindowTaskbarIcon icon;
    EXPECT_FALSE(icon.Initialize(nullptr));
    HWND gone;
    {
        auto window = MakeWindow(0);
        // The handle value is kept past the block, whose end destroys the window it named.
        gone = window.Get();
    }
    EXPECT_FALSE(icon.Initialize(gone));
    EXPECT_FALSE(icon.Initialize(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffffff0))));
}
