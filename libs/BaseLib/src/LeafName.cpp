#include "BaseLib/BaseLib.h"
#include <string>
#include <cwchar>

// Names that come from the channel service's store or from a record are joined to local
// folders and then opened or written. Only a plain leaf name may be joined: anything else
// could reach outside the folder, name a stream or open a device.
namespace {

wchar_t FoldAscii(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') ? static_cast<wchar_t>(ch - L'a' + L'A') : ch;
}

bool IsDeviceDigit(wchar_t ch)
{
    // Windows also reserves COM and LPT followed by a superscript one, two or three.
    return (ch >= L'1' && ch <= L'9') || ch == 0x00B9 || ch == 0x00B2 || ch == 0x00B3;
}

// stem: the name up to its first dot with trailing spaces removed ("CON .txt" opens CON).
bool IsReservedStem(const wchar_t* stem, size_t length)
{
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    static const wchar_t* const kNumbered[] = {L"COM", L"LPT"};
    auto prefixIs = [&](const wchar_t* word) {
        for (size_t i = 0; i < 3; ++i) {
            if (FoldAscii(stem[i]) != word[i]) return false;
        }
        return true;
    };
    if (length == 3) {
        for (const wchar_t* word : kPlain) {
            if (prefixIs(word)) return true;
        }
    }
    if (length == 4 && IsDeviceDigit(stem[3])) {
        for (const wchar_t* word : kNumbered) {
            if (prefixIs(word)) return true;
        }
    }
    return false;
}

} // namespace

bool IsPlainLeafName(const wchar_t* name)
{
    if (name == nullptr || name[0] == L'\0') return false;
    size_t length = 0;
    for (; name[length] != L'\0'; ++length) {
        const wchar_t ch = name[length];
        if (ch < 0x20 || ch == 0x7F) return false;
        if (std::wcschr(L"\\/:<>\"|?*", ch) != nullptr) return false;
    }
    const wchar_t last = name[length - 1];
    if (last == L'.' || last == L' ') return false;   // also rejects "." and ".."

    size_t stem = 0;
    while (name[stem] != L'\0' && name[stem] != L'.') ++stem;
    while (stem > 0 && name[stem - 1] == L' ') --stem;
    return !IsReservedStem(name, stem);
}

bool IsPlainRelativePath(const wchar_t* path)
{
    if (path == nullptr || *path == L'\0') return false;
    std::wstring part;
    for (const wchar_t* p = path;; ++p) {
        if (*p == L'\\' || *p == L'/' || *p == L'\0') {
            if (!IsPlainLeafName(part.c_str())) return false;
            if (*p == L'\0') return true;
            part.clear();
        } else {
            part += *p;
        }
    }
}
