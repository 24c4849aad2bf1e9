#pragma once
#include <windows.h>
#include <vector>

namespace TestDriver {

// Pixels of a rendered window, 0x00RRGGBB, row by row from the top.
class CRenderedImage {
public:
    CRenderedImage() = default;
    CRenderedImage(int cx, int cy, std::vector<DWORD> pixels);

    int Width() const;
    int Height() const;
    bool IsEmpty() const;
    DWORD At(int x, int y) const;
    // Pixels in the rectangle that differ from the colour.
    int CountNot(const RECT& rc, DWORD rgb) const;
    // Pixels in the rectangle whose brightness is below the threshold (0..255).
    int CountDark(const RECT& rc, int threshold = 128) const;
    bool SavePng(const wchar_t* path) const;

private:
    int m_cx = 0;
    int m_cy = 0;
    std::vector<DWORD> m_pixels;
};

} // namespace TestDriver
