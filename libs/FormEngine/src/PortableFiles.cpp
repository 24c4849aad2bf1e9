// The system pieces of the readers for a build without Win32 (the native test build). Text
// stays UTF-16 code units whatever the width of wchar_t, so the readers see what they see
// on Windows.
#include "FormEngine/CXmlSource.h"
#include "Utf8Text.h"
#include <cstdio>
#include <memory>

namespace FormEngine {

namespace {

// Decodes one sequence at bytes[i] as MultiByteToWideChar with MB_ERR_INVALID_CHARS does;
// 0 for an invalid one.
unsigned CodePointAt(const unsigned char* b, size_t count, size_t& i)
{
    const unsigned lead = b[i++];
    if (lead < 0x80) return lead;
    int more = 0;
    unsigned cp = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1, cp = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) more = 2, cp = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3, cp = lead & 0x07, least = 0x10000;
    else return 0;
    for (; more > 0; --more, ++i) {
        if (i >= count || (b[i] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return cp;
}

// The path as the C library takes it: UTF-8.
std::string NarrowPath(const std::wstring& path)
{
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned cp = static_cast<unsigned>(path[i]) & 0xFFFF;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < path.size() && (path[i + 1] & 0xFC00) == 0xDC00)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned>(path[++i]) - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool Utf8ToUtf16(const char* bytes, size_t count, std::wstring& text)
{
    text.clear();
    text.reserve(count);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count;) {
        const bool nul = b[i] == 0;
        const unsigned cp = CodePointAt(b, count, i);
        if (cp == 0 && !nul) return false;
        if (cp >= 0x10000) {
            text += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(cp);
        }
    }
    return true;
}

bool ReadFileBytes(const std::wstring& path, size_t maxBytes, std::vector<char>& bytes, std::wstring& error)
{
    const std::wstring name = LeafName(path);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(NarrowPath(path).c_str(), "rb"));
    if (!file) {
        error = name + L": 文件不存在或无法打开";
        return false;
    }
    bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (bytes.size() + got > maxBytes) {
            error = name + L": 文件过大 (最多 " + std::to_wstring(maxBytes >> 20) + L" MB)";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        error = name + L": 无法读取";
        return false;
    }
    return true;
}

} // namespace FormEngine
