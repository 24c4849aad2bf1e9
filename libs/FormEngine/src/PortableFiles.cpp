// The system pieces of the readers for a build without Win32 (the native test build). Text
// stays UTF-16 code units whatever the width of wchar_t, so the readers see what they see
// on Windows.
#include "FormEngine/CXmlSource.h"
#include <cstdio>
#include <memory>

namespace FormEngine {

namespace {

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
