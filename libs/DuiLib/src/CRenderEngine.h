#pragma once
// GDI drawing for the controls: colours with alpha, borders, images from the cache and
// plain or marked-up text.
#include <DuiLib/CDuiString.h>
#include <UniqueHandle.h>
#include <vector>

namespace DuiLib {

class CPaintManagerUI;

struct TDrawnLink {
    RECT rc;
    CDuiString sTarget;
};

class CRenderEngine {
public:
    static COLORREF ToColorRef(DWORD argb);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD argb);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical);
    // Strips of the given widths along each edge inside rc.
    static void DrawBorder(HDC hDC, const RECT& rc, const RECT& rcWidths, DWORD argb);
    static void DrawRoundBorder(HDC hDC, const RECT& rc, int nSize, SIZE szRound, DWORD argb);
    // An image description drawn into rcItem; false when the image is missing.
    static bool DrawImage(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                          LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
    // A bitmap part drawn into rcDest, with the corners kept unscaled (nine-grid).
    static void DrawBitmap(HDC hDC, HBITMAP hBitmap, int cxImage, int cyImage, const RECT& rcDest,
                           RECT rcSource, const RECT& rcCorner, BYTE uFade);
    static void DrawPlainText(HDC hDC, CPaintManagerUI* pManager, RECT rc, LPCTSTR pstrText,
                              DWORD dwTextColor, int iFont, UINT uStyle);
    // Markup: {b} {i} {u} {c #color} {f n} {a target} {n} {p} {x n} {y n}, closed by {/x}.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT rc, LPCTSTR pstrText,
                             DWORD dwTextColor, int iFont, UINT uStyle, std::vector<TDrawnLink>* pLinks);
    // The words of a marked-up text, without its tags; line and paragraph breaks become spaces.
    static CDuiString PlainText(LPCTSTR pstrText);
    // Decodes PNG, BMP, JPEG (anything WIC reads) into a premultiplied 32-bit DIB.
    static Handles::unique_hbitmap LoadImageFile(LPCTSTR pstrPath, int& cx, int& cy, bool& bAlpha);
};

} // namespace DuiLib
