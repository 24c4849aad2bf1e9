/*
 * Converts text between UTF-8 and UTF-16, splits and joins paths, and stamps the time. Utf8ToWide
 * and WideToUtf8 call the system twice, first for the size and then for the text, while AssignUtf8
 * sizes its buffer from the input and converts once.
 */
#include "TextUtil.h"
#include "BaseLib/BaseLib.h"
#include <windows.h>
#include <cwchar>

namespace LinkAgent {

std::wstring Utf8ToWide(const char* text, size_t length)
{
    if (text == nullptr || length == 0) return {};
    // With flags 0, malformed bytes turn into replacement characters instead of failing the call.
    // As the length is explicit, count includes no terminating zero.
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring result(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), &result[0], count);
    }
    return result;
}

std::wstring Utf8ToWide(const std::string& text)
{
    return Utf8ToWide(text.data(), text.size());
}

std::string WideToUtf8(const wchar_t* text)
{
    if (text == nullptr || text[0] == L'\0') return {};
    const int length = static_cast<int>(std::wcslen(text));
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(count > 0 ? count : 0), '\0');
    if (count > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, &result[0], count, nullptr, nullptr);
    }
    return result;
}

// UTF-16 never needs more units than UTF-8 has bytes: three bytes make one unit, four make two. So
// length units suffice: 512 bytes still fit the stack buffer, 513 go to the heap.
void AssignUtf8(BaseLib::CTString& target, const char* text, size_t length)
{
    // Filling ten thousand records converts a hundred thousand short texts: those go
    // through the stack. (No thread_local buffer: its destructor would pin this library.)
    constexpr size_t kStack = 512;
    if (length == 0) {
        target.Empty();
        return;
    }
    wchar_t stack[kStack];
    std::wstring heap;
    wchar_t* buffer = stack;
    if (length > kStack) {
        heap.resize(length);
        buffer = &heap[0];
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), buffer,
                                          static_cast<int>(length > kStack ? length : kStack));
    target.Assign(buffer, count > 0 ? count : 0);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    // The leading :: is essential: without it the name would find this function, the pointers
    // would convert to std::wstring, and it would call itself without end.
    return ::JoinPath(folder.c_str(), name.c_str()).GetData();
}

bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name)
{
    const size_t cut = path.find_last_of(L"\\/");
    // "D:\store\state.json" gives "D:\store" and "state.json"; "state.json", "\state.json" and
    // "D:\store\" are refused, with folder and name left untouched.
    if (cut == std::wstring::npos || cut == 0 || cut + 1 >= path.size()) return false;
    folder = path.substr(0, cut);
    name = path.substr(cut + 1);
    return true;
}

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    // Keeps the separator of a drive root ("C:\"): without it the path means the drive's
    // current folder.
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') &&
           !(path.size() == 3 && path[1] == L':')) {
        path.pop_back();
    }
    return path;
}

// The fields are zero-padded and run from year to minute, so comparing two such texts also
// compares their times, as long as the clock is not set back.
std::wstring NowText()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute);
    return text;
}

} // namespace LinkAgent
