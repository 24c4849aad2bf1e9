#pragma once
// A 32-bit top-down DIB section: row 0 at the top, pixels as BGRA in *bits. Used for the
// double buffer, image decoding and rendering windows into pictures.
#include "UniqueHandle.h"

namespace Handles {

inline unique_hbitmap CreateTopDownDib(int cx, int cy, void** bits)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return unique_hbitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0));
}

} // namespace Handles
