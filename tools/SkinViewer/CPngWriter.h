#pragma once
#include <windows.h>

// Writes a bitmap as a PNG file through WIC.
class CPngWriter {
public:
    [[nodiscard]] static bool Save(HBITMAP hBitmap, const wchar_t* pstrPath);
};
