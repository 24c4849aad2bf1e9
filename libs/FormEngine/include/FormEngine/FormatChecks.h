#pragma once
#include <string>

namespace FormEngine {

// The named formats a text field may ask for.
bool IsDigitsOnly(const std::wstring& text);
// The unified social credit code: 18 characters of 0-9 and A-Y without I, O, Z, S, V, the
// last one the check character computed from the other seventeen.
bool IsCreditCode(const std::wstring& text);
wchar_t CreditCodeCheckChar(const std::wstring& first17); // 0 when a character is not allowed
// The resident identity number: 17 digits, a birth date at positions 7 to 14 that is a real
// day from 1900-01-01 to today, and the ISO 7064 MOD 11-2 check character (a digit or X; a
// lowercase x is taken for it).
bool IsIdentityNumber(const std::wstring& text);
// Whether positions 7 to 14 of an identity number hold such a birth date.
bool HasIdentityBirthDate(const std::wstring& text);
wchar_t IdentityCheckChar(const std::wstring& first17);
// A mobile number (11 digits from 13 to 19) or a fixed line with its area code
// ("010-12345678", "0571-8888888", an extension after a second dash).
bool IsPhoneNumber(const std::wstring& text);
// "YYYY-MM-DD" of a real day from 1800 to 9999; out gets YYYYMMDD to compare dates.
bool ParseDate(const std::wstring& text, int& yyyymmdd);

} // namespace FormEngine
