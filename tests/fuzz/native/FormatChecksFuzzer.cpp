// The named formats from a text: every check runs, and what passes has the form it claims
// (its check character is the computed one, its date writes back the same).
#include "FuzzInput.h"
#include "FormEngine/FormatChecks.h"
#include <cwchar>

using namespace FormEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    if (!FuzzInput::AsText(data, size, text)) return 0;
    if (IsDigitsOnly(text)) FUZZ_CHECK(text.find_first_not_of(L"0123456789") == std::wstring::npos);
    (void)CreditCodeCheckChar(text);
    (void)IdentityCheckChar(text);
    if (IsCreditCode(text)) FUZZ_CHECK(text.size() == 18 && CreditCodeCheckChar(text.substr(0, 17)) == text[17]);
    if (IsIdentityNumber(text)) {
        const wchar_t last = text[17] == L'x' ? L'X' : text[17];
        FUZZ_CHECK(text.size() == 18 && IdentityCheckChar(text.substr(0, 17)) == last);
    }
    if (IsPhoneNumber(text)) FUZZ_CHECK(text.find_first_not_of(L"0123456789-") == std::wstring::npos);
    int day = 0;
    if (ParseDate(text, day)) {
        wchar_t back[16];
        std::swprintf(back, 16, L"%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
        FUZZ_CHECK(text == back);
    }
    return 0;
}
