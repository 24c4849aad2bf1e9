/*
 * Draws fills, gradients, borders, images and text on GDI device contexts, and decodes image files
 * into bitmaps. DrawImage turns a textual description into rectangles and hands them to
 * DrawBitmap, which sends its pieces to Blend; translucent fills from DrawColor end there too.
 * Blend expects premultiplied pixels, so both the one-pixel fill and the file loader produce that
 * format. Colours arrive as ARGB and are converted wherever GDI wants a COLORREF.
 */
#include "TopDownDib.h"
#include "CRenderEngine.h"
#include "UniqueHandle.h"
#include "UIParse.h"
#include <DuiLib/CPaintManagerUI.h>
#include <objbase.h>
#include <wincodec.h>
#include <algorithm>
#include <cwchar>

namespace DuiLib {

namespace {

// Stretches src over dst with per-pixel alpha, scaled further by uFade. Empty or inverted
// rectangles are skipped, which lets callers pass degenerate pieces without checking them.
void Blend(HDC hDC, const RECT& dst, HDC hSrc, const RECT& src, BYTE uFade)
{
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, uFade, AC_SRC_ALPHA};
    ::AlphaBlend(hDC, dst.left, dst.top, dw, dh, hSrc, src.left, src.top, sw, sh, bf);
}

// Keeps a source rectangle inside the bitmap, since AlphaBlend fails when the source reaches
// outside it. Each far edge is clamped from the already clamped near edge, so the result is never
// inverted: 120 to 150 in a 100 pixel width becomes 100 to 100, which Blend skips.
RECT ClampRect(RECT rc, int cx, int cy)
{
    rc.left = std::clamp<LONG>(rc.left, 0, cx);
    rc.right = std::clamp<LONG>(rc.right, rc.left, cx);
    rc.top = std::clamp<LONG>(rc.top, 0, cy);
    rc.bottom = std::clamp<LONG>(rc.bottom, rc.top, cy);
    return rc;
}

} // namespace

// COLORREF stores red in the low byte, so 0xFF112233 becomes 0x00332211; alpha is dropped.
COLORREF CRenderEngine::ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD argb)
{
    BYTE alpha = static_cast<BYTE>(argb >> 24);
    if (alpha == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (alpha == 255) {
        // The DC's own brush: a form paints hundreds of fills and borders, and a brush
        // made and freed for each was much of the first frame. Stock objects are not owned.
        const COLORREF old = ::SetDCBrushColor(hDC, ToColorRef(argb));
        ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        // The brush colour belongs to the caller's DC, so the previous one is put back.
        if (old != CLR_INVALID) ::SetDCBrushColor(hDC, old);
        return;
    }
    // One premultiplied pixel stretched over the rectangle.
    void* pBits = nullptr;
    Handles::unique_hbitmap dib = Handles::CreateTopDownDib(1, 1, &pBits);
    if (!dib || !pBits) return;
    // Premultiplies a channel as AC_SRC_ALPHA requires: 200 at alpha 128 gives 25600 / 255 = 100.
    auto premul = [alpha](DWORD c) { return (c * alpha) / 255; };
    *static_cast<DWORD*>(pBits) = (DWORD(alpha) << 24) | (premul((argb >> 16) & 0xFF) << 16) |
                                   (premul((argb >> 8) & 0xFF) << 8) | premul(argb & 0xFF);
    // Locals are destroyed in reverse order, so the selection ends before the DC and the bitmap
    // are released. Keep this declaration order.
    Handles::unique_hdc mem(::CreateCompatibleDC(hDC));
    Handles::select_object sel(mem.Get(), dib.Get());
    Blend(hDC, rc, mem.Get(), RECT{0, 0, 1, 1}, 255);
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical)
{
    TRIVERTEX v[2] = {};
    // TRIVERTEX channels are 16 bits wide, so each 8-bit channel moves to the high byte: 0x80
    // becomes 0x8000.
    auto fill = [](TRIVERTEX& t, LONG x, LONG y, DWORD c) {
        t.x = x; t.y = y;
        t.Red = static_cast<COLOR16>(((c >> 16) & 0xFF) << 8);
        t.Green = static_cast<COLOR16>(((c >> 8) & 0xFF) << 8);
        t.Blue = static_cast<COLOR16>((c & 0xFF) << 8);
        t.Alpha = static_cast<COLOR16>(((c >> 24) & 0xFF) << 8);
    };
    fill(v[0], rc.left, rc.top, dwFirst);
    fill(v[1], rc.right, rc.bottom, dwSecond);
    // Indexes into v: the upper-left and lower-right corners of the one rectangle.
    GRADIENT_RECT gr = {0, 1};
    ::GradientFill(hDC, v, 2, &gr, 1, bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// w holds a thickness per side, not a rectangle; the strips grow inward from rc, and a side of
// zero or less is left out.
void CRenderEngine::DrawBorder(HDC hDC, const RECT& rc, const RECT& w, DWORD argb)
{
    if (w.left > 0) DrawColor(hDC, RECT{rc.left, rc.top, rc.left + w.left, rc.bottom}, argb);
    if (w.top > 0) DrawColor(hDC, RECT{rc.left, rc.top, rc.right, rc.top + w.top}, argb);
    if (w.right > 0) DrawColor(hDC, RECT{rc.right - w.right, rc.top, rc.right, rc.bottom}, argb);
    if (w.bottom > 0) DrawColor(hDC, RECT{rc.left, rc.bottom - w.bottom, rc.right, rc.bottom}, argb);
}

void CRenderEngine::DrawRoundBorder(HDC hDC, const RECT& rc, int nSize, SIZE szRound, DWORD argb)
{
    // PS_INSIDEFRAME keeps a thick line within the bounds instead of centring it on the edge. The
    // pen ignores the alpha of argb.
    Handles::unique_hpen pen(::CreatePen(PS_SOLID | PS_INSIDEFRAME, nSize, ToColorRef(argb)));
    Handles::select_object selPen(hDC, pen.Get());
    // A hollow brush leaves the interior untouched, as RoundRect would otherwise fill it.
    Handles::select_object selBrush(hDC, ::GetStockObject(HOLLOW_BRUSH));
    ::RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, szRound.cx, szRound.cy);
}

// Draws a bitmap either stretched whole or as a three by three grid whose corners keep their size
// while the edges and centre stretch. rcCorner holds four inset widths, not coordinates. The
// bitmap stays owned by the caller.
void CRenderEngine::DrawBitmap(HDC hDC, HBITMAP hBitmap, int cxImage, int cyImage, const RECT& rcDest,
                               RECT rcSource, const RECT& rcCorner, BYTE uFade)
{
    if (!hBitmap) return;
    rcSource = ClampRect(rcSource, cxImage, cyImage);
    Handles::unique_hdc mem(::CreateCompatibleDC(hDC));
    Handles::select_object sel(mem.Get(), hBitmap);
    const RECT& c = rcCorner;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        Blend(hDC, rcDest, mem.Get(), rcSource, uFade);
        return;
    }
    // Three columns and three rows, in destination and in source.
    LONG dx[4] = {rcDest.left, rcDest.left + c.left, rcDest.right - c.right, rcDest.right};
    // The insets are the same in source and destination. With insets of 10, a 30 pixel source and
    // a 100 pixel target split at 0, 10, 20, 30 and 0, 10, 90, 100, so only the middle stretches,
    // from 10 to 80. If the target is narrower than both insets, the middle turns negative and
    // Blend skips it.
    LONG dy[4] = {rcDest.top, rcDest.top + c.top, rcDest.bottom - c.bottom, rcDest.bottom};
    LONG sx[4] = {rcSource.left, rcSource.left + c.left, rcSource.right - c.right, rcSource.right};
    LONG sy[4] = {rcSource.top, rcSource.top + c.top, rcSource.bottom - c.bottom, rcSource.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Blend(hDC, RECT{dx[col], dy[row], dx[col + 1], dy[row + 1]}, mem.Get(),
                  RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]}, uFade);
}

// Returns false when there is nothing to draw from, and true when the image was drawn or lies
// wholly outside rcPaint.
bool CRenderEngine::DrawImage(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                              LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    if (!pManager || !pStrImage || !*pStrImage) return false;
    TDrawImageInfo info = ParseImageDescription(pStrImage);
    if (pStrModify && *pStrModify) {
        TDrawImageInfo mod = ParseImageDescription(pStrModify);
        // The modifier overrides only the destination and source; file, corners and fade still
        // come from the base description.
        if (mod.bDest) { info.rcDest = mod.rcDest; info.bDest = true; }
        if (mod.bSource) { info.rcSource = mod.rcSource; info.bSource = true; }
    }
    const TImageInfo* image = pManager->GetImageEx(info.sFile);
    if (!image || !image->hBitmap) return false;
    RECT rcDest = rcItem;
    if (info.bDest) {
        // dest is relative to the item's top-left corner and is scaled by the manager before the
        // offset is added.
        rcDest = RECT{rcItem.left + pManager->ScaleValue(info.rcDest.left), rcItem.top + pManager->ScaleValue(info.rcDest.top),
                      rcItem.left + pManager->ScaleValue(info.rcDest.right), rcItem.top + pManager->ScaleValue(info.rcDest.bottom)};
        // Shrinks the target rather than cropping the picture, so the image is squeezed. For an
        // item from 50 to 150, a scaled dest right of 120 lands at 170 and is cut to 150.
        rcDest.right = std::min(rcDest.right, rcItem.right);
        rcDest.bottom = std::min(rcDest.bottom, rcItem.bottom);
    }
    RECT rcVisible;
    // rcPaint only decides whether to draw; the full rcDest is still passed on.
    if (!::IntersectRect(&rcVisible, &rcDest, &rcPaint)) return true;
    RECT rcSource = info.bSource ? info.rcSource : RECT{0, 0, image->nX, image->nY};
    DrawBitmap(hDC, image->hBitmap, image->nX, image->nY, rcDest, rcSource, info.rcCorner, info.uFade);
    return true;
}

// DT_NOPREFIX is always added, so an ampersand shows literally. The text colour and transparent
// background mode stay set on hDC afterwards.
void CRenderEngine::DrawPlainText(HDC hDC, CPaintManagerUI* pManager, RECT rc, LPCTSTR pstrText,
                                  DWORD dwTextColor, int iFont, UINT uStyle)
{
    if (!pstrText || !*pstrText || !pManager) return;
    Handles::select_object sel(hDC, pManager->GetFont(iFont));
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, ToColorRef(dwTextColor));
    ::DrawTextW(hDC, pstrText, -1, &rc, uStyle | DT_NOPREFIX);
}

// Decodes the first frame of a file into a 32-bit premultiplied bitmap owned by the caller. On
// failure the handle is empty and cx and cy stay 0, because they are set only after the pixels are
// copied.
Handles::unique_hbitmap CRenderEngine::LoadImageFile(LPCTSTR pstrPath, int& cx, int& cy, bool& bAlpha)
{
    cx = cy = 0;
    bAlpha = false;
    // Declared before the interface pointers so it is destroyed after them; they must be released
    // while COM is still initialised.
    Handles::com_apartment com;   // for the WIC factory
    Handles::com_ptr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.Put()))))
        return {};
    Handles::com_ptr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(pstrPath, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, decoder.Put())))
        return {};
    Handles::com_ptr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Put()))) return {};
    Handles::com_ptr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put()))) return {};
    if (FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    UINT w = 0, h = 0;
    // The size limit also keeps the byte count in range: 16384 * 16384 * 4 is 2^30, which fits a
    // UINT.
    if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 || w > 16384 || h > 16384) return {};
    void* pBits = nullptr;
    Handles::unique_hbitmap dib = Handles::CreateTopDownDib(static_cast<int>(w), static_cast<int>(h), &pBits);
    if (!dib || !pBits) return {};
    // At four bytes per pixel, rows need no padding, so the stride is exactly w * 4. WIC writes
    // the top row first, which matches the top-down bitmap.
    if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(pBits)))) return {};
    const DWORD* px = static_cast<const DWORD*>(pBits);
    // Stops at the first pixel that is not fully opaque; an opaque image is scanned to the end and
    // leaves bAlpha false.
    for (UINT i = 0; i < w * h && !bAlpha; ++i) bAlpha = (px[i] >> 24) != 0xFF;
    cx = static_cast<int>(w);
    cy = static_cast<int>(h);
    return dib;
}

} // namespace DuiLib
