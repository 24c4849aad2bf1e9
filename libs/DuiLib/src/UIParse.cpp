/*
 * Turns skin attribute text into numbers, colours, rectangles and name/value pairs. ReadInt is the
 * common base: it moves a cursor past one clamped integer, and SkipSeparator moves on to the next,
 * so rectangles and sizes alternate the two. Image descriptions are split by ParseAttributeList
 * and their values go back through the number and rectangle parsers.
 */
#include "UIParse.h"
#include <cwchar>
#include <cwctype>

namespace DuiLib {

namespace {

long Clamp(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Reads one integer at p, advancing it; answers false when there are no digits.
bool ReadInt(LPCTSTR& p, long& value)
{
    while (*p == L' ' || *p == L'\t') ++p;
    LPTSTR end = nullptr;
    long v = std::wcstol(p, &end, 10);
    if (end == p) return false;
    p = end;
    // wcstol saturates on overflow, so this clamp covers such input too: 999999999999 ends up as
    // kMaxSkinLength.
    value = Clamp(v, -kMaxSkinLength, kMaxSkinLength);
    return true;
}

void SkipSeparator(LPCTSTR& p)
{
    while (*p == L' ' || *p == L'\t') ++p;
    // The comma is optional, so "1 2 3 4" reads the same as "1,2,3,4".
    if (*p == L',') ++p;
}

} // namespace

int ParseInt(LPCTSTR psz, int nDefault)
{
    if (!psz) return nDefault;
    long v = 0;
    return ReadInt(psz, v) ? static_cast<int>(v) : nDefault;
}

int ParseLength(LPCTSTR psz)
{
    int v = ParseInt(psz, 0);
    return v < 0 ? 0 : v;
}

bool ParseBool(LPCTSTR psz)
{
    // Only the word true, in any letter case, counts; "1" is false.
    return psz && _wcsicmp(psz, L"true") == 0;
}

DWORD ParseColor(LPCTSTR psz)
{
    if (!psz) return 0;
    while (*psz == L' ') ++psz;
    LPCTSTR digits = nullptr;
    if (*psz == L'#') digits = psz + 1;
    else if (psz[0] == L'0' && (psz[1] == L'x' || psz[1] == L'X')) digits = psz + 2;
    if (!digits) return 0;
    size_t n = 0;
    while (n < 9 && std::iswxdigit(digits[n])) ++n;
    if (n != 6 && n != 8) return 0;
    DWORD value = static_cast<DWORD>(std::wcstoul(CDuiString(digits, static_cast<int>(n)).GetData(), nullptr, 16));
    // Six digits carry no alpha, so it is set to opaque: #102030 becomes 0xFF102030.
    return n == 6 ? (0xFF000000 | value) : value;
}

RECT ParseRect(LPCTSTR psz)
{
    RECT rc = {};
    if (!psz) return rc;
    long v[4] = {};
    for (int i = 0; i < 4; ++i) {
        // One missing number voids the whole rectangle: "10,20,30" gives all zeros.
        if (!ReadInt(psz, v[i])) return RECT{};
        SkipSeparator(psz);
    }
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(LPCTSTR psz)
{
    SIZE sz = {};
    if (!psz) return sz;
    long cx = 0, cy = 0;
    if (!ReadInt(psz, cx)) return sz;
    SkipSeparator(psz);
    if (!ReadInt(psz, cy)) return sz;
    return SIZE{cx, cy};
}

std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(LPCTSTR psz, TCHAR chQuote)
{
    std::vector<std::pair<CDuiString, CDuiString>> out;
    if (!psz) return out;
    LPCTSTR p = psz;
    for (;;) {
        while (*p && std::iswspace(*p)) ++p;
        if (!*p) break;
        LPCTSTR nameStart = p;
        while (*p && *p != L'=' && !std::iswspace(*p)) ++p;
        CDuiString name(nameStart, static_cast<int>(p - nameStart));
        while (*p && std::iswspace(*p)) ++p;
        if (*p != L'=') break;
        ++p;
        while (*p && std::iswspace(*p)) ++p;
        TCHAR quote = *p;
        // With chQuote 0 either quote may open a value, and only the same one closes it, so the
        // other kind can appear inside.
        if (chQuote ? quote != chQuote : (quote != L'"' && quote != L'\'')) break;
        LPCTSTR valueStart = ++p;
        while (*p && *p != quote) ++p;
        if (!*p) break;
        out.emplace_back(name, CDuiString(valueStart, static_cast<int>(p - valueStart)));
        ++p;
    }
    return out;
}

TDrawImageInfo ParseImageDescription(LPCTSTR psz)
{
    TDrawImageInfo info;
    if (!psz) return info;
    auto pairs = ParseAttributeList(psz, L'\'');
    // Text without one complete pair is taken whole as the file name.
    if (pairs.empty()) {
        info.sFile = psz;
        return info;
    }
    for (auto& [name, value] : pairs) {
        if (name == L"file" || name == L"res") info.sFile = value;
        else if (name == L"dest") { info.rcDest = ParseRect(value); info.bDest = true; }
        else if (name == L"source") { info.rcSource = ParseRect(value); info.bSource = true; }
        else if (name == L"corner") info.rcCorner = ParseRect(value);
        else if (name == L"fade") info.uFade = static_cast<BYTE>(Clamp(ParseInt(value, 255), 0, 255));
    }
    return info;
}

} // namespace DuiLib
