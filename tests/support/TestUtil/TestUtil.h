#pragma once
// Small helpers that several suites and the benchmarks share.
#include "UniqueHandle.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace TestUtil {

// Folder of the running executable, without a trailing separator.
inline std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// UTF-8 of a wide text, for logs and test messages; "(null)" for none.
inline std::string Utf8(const wchar_t* text)
{
    if (text == nullptr) return "(null)";
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes) - 1);
    return out;
}

// The wide text of UTF-8 bytes.
inline std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Milliseconds of the performance counter, for benchmarks.
inline double NowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Polls condition until it holds or ms have passed; for state another thread changes and
// that no event announces.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(5);
    }
    return true;
}

// A file of size bytes that costs no disk: sparse, all zeros but its last four bytes,
// which read "tail" so a copy can be checked at its end.
inline bool CreateSparseFile(const std::wstring& path, __int64 size)
{
    Handles::unique_file file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || size < 4) return false;
    DWORD ignored = 0;
    ::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = size - 4;
    DWORD written = 0;
    return ::SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
           ::WriteFile(file.Get(), "tail", 4, &written, nullptr) && written == 4;
}

// True when the file at path has size bytes and ends like a file from CreateSparseFile.
inline bool HasSparseFileEnd(const std::wstring& path, __int64 size)
{
    Handles::unique_file copy(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER copied{};
    if (!copy || !::GetFileSizeEx(copy.Get(), &copied) || copied.QuadPart != size || size < 8) return false;
    LARGE_INTEGER at;
    at.QuadPart = size - 8;
    char tail[8] = {};
    DWORD got = 0;
    return ::SetFilePointerEx(copy.Get(), at, nullptr, FILE_BEGIN) &&
           ::ReadFile(copy.Get(), tail, 8, &got, nullptr) && got == 8 &&
           std::string(tail, 8) == std::string("\0\0\0\0tail", 8);
}

} // namespace TestUtil
