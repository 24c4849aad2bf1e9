#pragma once
// Parsing of skin attribute values. Every parser accepts any text: garbage yields the
// fallback, numbers are clamped so later arithmetic cannot overflow.
#include <DuiLib/CDuiString.h>
#include <utility>
#include <vector>

namespace DuiLib {

enum { kMaxSkinLength = 100000 };

int ParseInt(LPCTSTR psz, int nDefault = 0);
int ParseLength(LPCTSTR psz); // non-negative, clamped to kMaxSkinLength
bool ParseBool(LPCTSTR psz);
// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB"; anything else is 0 (nothing drawn).
DWORD ParseColor(LPCTSTR psz);
RECT ParseRect(LPCTSTR psz);
SIZE ParseSize(LPCTSTR psz);
// name="value" pairs (either quote) separated by blanks; a broken tail is ignored.
std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(LPCTSTR psz, TCHAR chQuote = 0);

struct TDrawImageInfo {
    CDuiString sFile;
    RECT rcDest = {};
    bool bDest = false;
    RECT rcSource = {};
    bool bSource = false;
    RECT rcCorner = {};
    BYTE uFade = 255;
};
// A bare file name, or file='..' dest='..' source='..' corner='..' fade='..'.
TDrawImageInfo ParseImageDescription(LPCTSTR psz);

} // namespace DuiLib
