/*
 * Reads a whole file into memory through Win32, holding its size against the limit before the
 * buffer grows and reporting each failure as text that starts with the file's name.
 */
#include "FormEngine/CXmlSource.h"
#include "UniqueHandle.h"
#include <windows.h>
#include <algorithm>
#include <climits>

namespace FormEngine {

bool ReadFileBytes(const std::wstring& path, size_t maxBytes, std::vector<char>& bytes, std::wstring& error)
{
    const std::wstring name = LeafName(path);
    Handles::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = name + L": 文件不存在或无法打开";
        return false;
    }
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) {
        error = name + L": 无法读取";
        return false;
    }
    // Compared in 64 bits before the cast to size_t, so a huge size cannot be cut down to one that
    // passes.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        error = name + L": 文件过大 (最多 " + std::to_wstring(maxBytes >> 20) + L" MB)";
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        // Zero bytes means the file ended before the size taken above; failing here keeps the loop
        // from running forever.
        if (!::ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr) || got == 0) {
            error = name + L": 无法读取";
            return false;
        }
        done += got;
    }
    return true;
}

} // namespace FormEngine
