#pragma once
// Small helpers that several suites and the benchmarks share.
#include "ModulePath.h"
#include "UniqueHandle.h"
#include "window/WindowClasses.h"
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace TestUtil {

using ::kDetailWindowClass;

// Folder of the running executable, without a trailing separator.
inline std::wstring ExeFolder()
{
    return Handles::ModuleFolder(nullptr);
}

// A folder named by an environment variable that ctest sets to a Unix path (Wine maps the
// Unix root to drive Z); empty when the variable is not set.
inline std::wstring FolderFromEnvironment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    std::wstring folder = value ? value : L"";
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    if (!folder.empty() && folder[0] == L'\\') folder = L"Z:" + folder;
    return folder;
}

// The sample store of the source tree (libs\LinkAgent\sample-store).
inline std::wstring SampleStoreFolder()
{
    return FolderFromEnvironment(L"QUILL_SOURCE_DIR") + L"\\libs\\LinkAgent\\sample-store";
}

// Copies the sample store with everything in it over the store folder, so that a test
// writes its own copy and never the source tree's; an error when the copy failed.
inline std::error_code CopySampleStore(const std::wstring& store)
{
    if (FolderFromEnvironment(L"QUILL_SOURCE_DIR").empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code error;
    std::filesystem::copy(SampleStoreFolder(), store,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    return error;
}

// Milliseconds of the performance counter, for benchmarks that time steps side by side.
inline double NowMs()
{
    LARGE_INTEGER counter{}, frequency{};
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A benchmark's numeric option ("--runs 9"): its value when positive, else nDefault.
inline int ArgInt(int argc, wchar_t** argv, const wchar_t* pstrName, int nDefault)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], pstrName) == 0) return _wtoi(argv[i + 1]) > 0 ? _wtoi(argv[i + 1]) : nDefault;
    return nDefault;
}

// Whether a benchmark was given the flag ("--check").
inline bool HasArg(int argc, wchar_t** argv, const wchar_t* pstrName)
{
    for (int i = 1; i < argc; ++i)
        if (wcscmp(argv[i], pstrName) == 0) return true;
    return false;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

// UTF-8 and back, for files and for messages in test output.
inline std::string Utf8(const std::wstring& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The same for a text that may be null, as names from a record can be: "(null)" for none.
inline std::string Utf8(const wchar_t* text)
{
    return text ? Utf8(std::wstring(text)) : std::string("(null)");
}

inline std::wstring Wide(const std::string& utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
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
