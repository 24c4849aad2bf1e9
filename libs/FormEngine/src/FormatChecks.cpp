/*
 * Tests whether text has a fixed format: a credit code, an identity number, a phone number, a date
 * or plain digits. The public checks build on the helpers in the unnamed namespace, where Number
 * neither checks bounds nor digits and so relies on AllDigits having passed for the same range.
 * The two functions that compute a check character return 0 when the first 17 characters are
 * unusable. Results depend on the text alone, except that a birth date is also compared with the
 * local clock.
 */
#include "FormEngine/FormatChecks.h"
#include <ctime>
#include <cwchar>

namespace FormEngine {

namespace {

constexpr wchar_t kCreditCodeChars[] = L"0123456789ABCDEFGHJKLMNPQRTUWXY"; // 31 characters

int CreditCodeValue(wchar_t c)
{
    // wcschr also finds the terminator, so a null character is turned away first; otherwise it
    // would get the value 31.
    const wchar_t* p = c ? wcschr(kCreditCodeChars, c) : nullptr;
    return p ? static_cast<int>(p - kCreditCodeChars) : -1;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool AllDigits(const std::wstring& text, size_t from, size_t count)
{
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

int Number(const std::wstring& text, size_t from, size_t count)
{
    int n = 0;
    for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - L'0');
    return n;
}

bool IsRealDay(int year, int month, int day)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1800 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

} // namespace

bool IsDigitsOnly(const std::wstring& text) { return !text.empty() && AllDigits(text, 0, text.size()); }

wchar_t CreditCodeCheckChar(const std::wstring& first17)
{
    if (first17.size() < 17) return 0;
    int sum = 0, weight = 1;
    for (size_t i = 0; i < 17; ++i) {
        const int v = CreditCodeValue(first17[i]);
        if (v < 0) return 0;
        sum += v * weight;
        // The weights are powers of 3 modulo 31: 1, 3, 9, 27, then 81 % 31 = 19.
        weight = weight * 3 % 31;
    }
    // The outer remainder brings a sum divisible by 31 to index 0 instead of 31, which is the
    // terminator.
    return kCreditCodeChars[(31 - sum % 31) % 31];
}

bool IsCreditCode(const std::wstring& text)
{
    // Testing the last character's value first keeps a null there from equalling the 0 returned
    // for a bad prefix.
    return text.size() == 18 && CreditCodeValue(text[17]) >= 0 && CreditCodeCheckChar(text) == text[17];
}

wchar_t IdentityCheckChar(const std::wstring& first17)
{
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const wchar_t kCheck[] = L"10X98765432";
    if (!AllDigits(first17, 0, 17)) return 0;
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) sum += (first17[i] - L'0') * kWeights[i];
    // A remainder of 2 gives X, the one check character that is not a digit.
    return kCheck[sum % 11];
}

bool HasIdentityBirthDate(const std::wstring& text)
{
    if (!AllDigits(text, 6, 8)) return false;
    const int year = Number(text, 6, 4), month = Number(text, 10, 2), day = Number(text, 12, 2);
    if (year < 1900 || !IsRealDay(year, month, day)) return false;
    // Nobody is born after today (the local day, as the user's calendar shows it).
    // The C library's clock, so the checks build where there is no Win32 (the native fuzz build).
    const std::time_t now = std::time(nullptr);
    const std::tm* pToday = std::localtime(&now);
    // Without a local time the comparison with today is skipped and the date passes.
    if (pToday == nullptr) return true;
    const int today = (pToday->tm_year + 1900) * 10000 + (pToday->tm_mon + 1) * 100 + pToday->tm_mday;
    return year * 10000 + month * 100 + day <= today;
}

bool IsIdentityNumber(const std::wstring& text)
{
    if (text.size() != 18 || !AllDigits(text, 0, 17) || !HasIdentityBirthDate(text)) return false;
    const wchar_t last = text[17] == L'x' ? L'X' : text[17];
    return IdentityCheckChar(text) == last;
}

bool IsPhoneNumber(const std::wstring& text)
{
    if (text.size() == 11 && AllDigits(text, 0, 11) && text[0] == L'1' && text[1] >= L'3') return true;
    // Fixed line: 0 and 2-3 more digits of area code, a dash, 7 or 8 digits, an optional extension.
    size_t dash = text.find(L'-');
    if (dash == std::wstring::npos || dash < 3 || dash > 4 || text[0] != L'0' || !AllDigits(text, 0, dash)) return false;
    size_t rest = dash + 1;
    size_t second = text.find(L'-', rest);
    // In 010-12345678-123 dash is 3, rest 4 and second 12, so local is 8 and ext below is 3.
    size_t local = (second == std::wstring::npos ? text.size() : second) - rest;
    if (local < 7 || local > 8 || !AllDigits(text, rest, local) || text[rest] == L'0') return false;
    if (second == std::wstring::npos) return true;
    size_t ext = text.size() - second - 1;
    return ext >= 1 && ext <= 6 && AllDigits(text, second + 1, ext);
}

bool ParseDate(const std::wstring& text, int& yyyymmdd)
{
    if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return false;
    if (!AllDigits(text, 0, 4) || !AllDigits(text, 5, 2) || !AllDigits(text, 8, 2)) return false;
    const int y = Number(text, 0, 4), m = Number(text, 5, 2), d = Number(text, 8, 2);
    if (!IsRealDay(y, m, d)) return false;
    // Written only on success, so a failed parse leaves the caller's value alone; 2024-02-29 gives
    // 20240229.
    yyyymmdd = y * 10000 + m * 100 + d;
    return true;
}

} // namespace FormEngine
