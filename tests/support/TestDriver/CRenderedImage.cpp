/*
 * Holds a captured window as plain pixels, so tests can check colours, count pixels in an area or
 * save the picture as a PNG. The counters clip their rectangle to the image and read through At,
 * which hides the top byte of each pixel. SavePng works on a copy of the pixels and leaves the
 * image unchanged. The constructor takes the sizes on trust: the vector must hold width times
 * height entries.
 */
#include "CRenderedImage.h"
#include "UniqueHandle.h"
#include <wincodec.h>
#include <algorithm>

namespace TestDriver {

CRenderedImage::CRenderedImage(int cx, int cy, std::vector<DWORD> pixels) : m_cx(cx), m_cy(cy), m_pixels(std::move(pixels)) {}

int CRenderedImage::Width() const { return m_cx; }
int CRenderedImage::Height() const { return m_cy; }
bool CRenderedImage::IsEmpty() const { return m_pixels.empty(); }

DWORD CRenderedImage::At(int x, int y) const
{
    // Outside the image the answer is 0, the same as a black pixel.
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy) return 0;
    // Rows follow each other without padding: in an image 100 wide, (5, 2) is entry 205.
    return m_pixels[static_cast<size_t>(y) * m_cx + x] & 0x00FFFFFF;
}

int CRenderedImage::CountNot(const RECT& rc, DWORD rgb) const
{
    int n = 0;
    // Right and bottom are exclusive. Without the clipping, points outside would read as black and
    // be counted; a rectangle wholly outside gives 0.
    for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, m_cy); ++y)
        for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, m_cx); ++x)
            if (At(x, y) != (rgb & 0x00FFFFFF)) ++n;
    return n;
}

int CRenderedImage::CountDark(const RECT& rc, int threshold) const
{
    int n = 0;
    for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, m_cy); ++y)
        for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, m_cx); ++x) {
            DWORD c = At(x, y);
            // A plain mean of the three channels: pure red is 255 / 3 = 85 and so counts as dark
            // at the default threshold of 128.
            int brightness = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
            if (brightness < threshold) ++n;
        }
    return n;
}

bool CRenderedImage::SavePng(const wchar_t* path) const
{
    if (IsEmpty() || !path) return false;
    // Declared outside the inner block so that the interfaces in it are released before the
    // apartment is left.
    Handles::com_apartment com;   // for the WIC factory
    bool ok = false;
    {
        Handles::com_ptr<IWICImagingFactory> factory;
        Handles::com_ptr<IWICStream> stream;
        Handles::com_ptr<IWICBitmapEncoder> encoder;
        Handles::com_ptr<IWICBitmapFrameEncode> frame;
        std::vector<DWORD> opaque(m_pixels);
        // The format below has an alpha channel, and a zero top byte would make the picture
        // transparent.
        for (DWORD& p : opaque) p |= 0xFF000000;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        // The chain stops at the first failure, so no pointer is used before the call that fills
        // it has succeeded. The frame must be committed before the encoder.
        ok = SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                          reinterpret_cast<void**>(factory.Put()))) &&
             SUCCEEDED(factory->CreateStream(stream.Put())) && SUCCEEDED(stream->InitializeFromFilename(path, GENERIC_WRITE)) &&
             SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) &&
             SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
             SUCCEEDED(encoder->CreateNewFrame(frame.Put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
             SUCCEEDED(frame->SetSize(static_cast<UINT>(m_cx), static_cast<UINT>(m_cy))) &&
             SUCCEEDED(frame->SetPixelFormat(&format)) &&
             SUCCEEDED(frame->WritePixels(static_cast<UINT>(m_cy), static_cast<UINT>(m_cx) * 4,
                                          static_cast<UINT>(opaque.size() * 4), reinterpret_cast<BYTE*>(opaque.data()))) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    return ok;
}

} // namespace TestDriver
