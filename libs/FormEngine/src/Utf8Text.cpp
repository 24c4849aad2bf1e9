#include "Utf8Text.h"
#include <cstdint>
#include <cstring>

namespace FormEngine {

// The mostly ASCII text of a form's files is copied as it comes, in one pass: the system's
// converter took longer than the parse. The same code runs on every build, so the native
// test build decodes exactly what Windows does.
bool Utf8ToUtf16(const char* bytes, size_t n, std::wstring& text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // UTF-8 never takes fewer bytes than UTF-16 units, so the byte count is room enough.
    text.resize(n);
    wchar_t* out = &text[0];
    size_t i = 0;
    while (i < n) {
        // Four ASCII bytes at a time while they last.
        uint32_t four = 0;
        while (n - i >= 4 && (std::memcpy(&four, b + i, 4), (four & 0x80808080u) == 0)) {
            out[0] = static_cast<wchar_t>(b[i]);
            out[1] = static_cast<wchar_t>(b[i + 1]);
            out[2] = static_cast<wchar_t>(b[i + 2]);
            out[3] = static_cast<wchar_t>(b[i + 3]);
            out += 4;
            i += 4;
        }
        if (i >= n) break;
        const unsigned c = b[i];
        if (c < 0x80) {
            *out++ = static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        if (more < 0 || c > 0xF4 || n - i <= static_cast<size_t>(more)) return false;
        unsigned cp = c & (0x3Fu >> more);
        for (int k = 1; k <= more; ++k) {
            const unsigned t = b[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<wchar_t>(cp);
        }
        i += static_cast<size_t>(more) + 1;
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return true;
}

} // namespace FormEngine
