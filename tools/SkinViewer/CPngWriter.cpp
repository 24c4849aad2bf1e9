/*
 * Copies a GDI bitmap into 32-bit pixels in memory, makes them opaque and passes them to WIC's PNG
 * encoder, which writes through a stream on the target path. The bitmap is checked and copied
 * first, so a bad one fails before the file is opened. Any failing step ends the save with false.
 * COM must already be running on the calling thread, since the encoder's factory is created here
 * without starting it.
 */
#include "CPngWriter.h"
#include <wincodec.h>
#include "UniqueHandle.h"
#include <vector>

bool CPngWriter::Save(HBITMAP hBitmap, const wchar_t* pstrPath)
{
    BITMAP bm{};
    // GetObjectW answers the number of bytes it filled in, so another count means the handle is no
    // plain bitmap.
    if (hBitmap == nullptr || pstrPath == nullptr || ::GetObjectW(hBitmap, sizeof(bm), &bm) != sizeof(bm) ||
        bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    const UINT cx = static_cast<UINT>(bm.bmWidth);
    const UINT cy = static_cast<UINT>(bm.bmHeight);
    // Four bytes a pixel keep rows DWORD-aligned without padding: a width of 3 gives 12 bytes.
    const UINT stride = cx * 4;

    // GetDIBits gives the rows top-down in the layout asked for, whatever the bitmap's own.
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * cy);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the top row first, the order WritePixels takes; a positive one
    // would turn the picture upside down.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    Handles::unique_hdc dc(::CreateCompatibleDC(nullptr));
    if (!dc || ::GetDIBits(dc.Get(), hBitmap, 0, cy, pixels.data(), &info, DIB_RGB_COLORS) != static_cast<int>(cy))
        return false;
    // GDI leaves the alpha byte of what it draws at zero: the picture is written opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;

    Handles::com_ptr<IWICImagingFactory> factory;
    Handles::com_ptr<IWICStream> stream;
    Handles::com_ptr<IWICBitmapEncoder> encoder;
    Handles::com_ptr<IWICBitmapFrameEncode> frame;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put()))))
        return false;
    if (FAILED(factory->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromFilename(pstrPath, GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) ||
        FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(cx, cy)))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // SetPixelFormat may put another format in its argument, and these BGRA bytes would then be
    // misread.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return false;
    // The frame has to be committed before the encoder, and the && keeps that order.
    return SUCCEEDED(frame->WritePixels(cy, stride, stride * cy, pixels.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}
