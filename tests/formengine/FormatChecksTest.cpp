#include "FormEngine/FormatChecks.h"
#include <gtest/gtest.h>
#include <windows.h>

using namespace FormEngine;

TEST(FormatChecksTest, CreditCodeCheckCharacter)
{
    // The example of the code's standard, and codes with a letter and a zero as check.
    EXPECT_TRUE(IsCreditCode(L"91350100M000100Y43"));
    EXPECT_TRUE(IsCreditCode(L"91110000600037341L"));
    EXPECT_EQ(CreditCodeCheckChar(L"91350100M000100Y4"), L'3');
    // The weighted sum of these seventeen is 1612, a multiple of 31: the check character is 0.
    EXPECT_EQ(CreditCodeCheckChar(L"91350100M000100Y3"), L'0');
    EXPECT_TRUE(IsCreditCode(L"91350100M000100Y30"));
    const wchar_t* bad[] = {L"91350100M000100Y44", L"91350100M000100Y4", L"91350100M000100Y43X",
                            L"91350100M000100I43", L"91350100m000100y43", L""};
    for (const wchar_t* t : bad) EXPECT_FALSE(IsCreditCode(t)) << t;
}

TEST(FormatChecksTest, IdentityNumberCheckAndBirthDate)
{
    // The examples of the number's standard.
    EXPECT_TRUE(IsIdentityNumber(L"11010519491231002X"));
    EXPECT_TRUE(IsIdentityNumber(L"11010519491231002x"));
    EXPECT_EQ(IdentityCheckChar(L"44052418800101001"), L'4');
    // 440524188001010014 has a right check character but a birth date before 1900.
    const wchar_t* bad[] = {L"110105194912310021", L"110105194913310024", L"11010519490230002X", L"1101051949123100",
                            L"440524188001010014"};
    for (const wchar_t* t : bad) EXPECT_FALSE(IsIdentityNumber(t)) << t;
}

namespace {

// An identity number of a person born on the day `days` from today (local time).
std::wstring IdentityBornDaysFromToday(int days)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    FILETIME ft;
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += static_cast<long long>(days) * 24 * 3600 * 10000000LL;
    ft = FILETIME{t.LowPart, t.HighPart};
    SYSTEMTIME day;
    ::FileTimeToSystemTime(&ft, &day);
    wchar_t first17[20];
    swprintf(first17, 20, L"110105%04u%02u%02u002", day.wYear, day.wMonth, day.wDay);
    return first17 + std::wstring(1, IdentityCheckChar(first17));
}

} // namespace

// Birth dates in the future and before 1900 used to pass as long as the day was real.
TEST(FormatChecksTest, IdentityBirthDateLiesBetween1900AndToday)
{
    const struct {
        std::wstring first17;
        bool valid;
    } cases[] = {
        {L"11010518991231002", false}, {L"11010519000101002", true}, {L"11010529991231002", false},
    };
    for (const auto& c : cases) {
        const std::wstring number = c.first17 + std::wstring(1, IdentityCheckChar(c.first17));
        EXPECT_EQ(IsIdentityNumber(number), c.valid) << std::string(number.begin(), number.end());
    }
    EXPECT_TRUE(IsIdentityNumber(IdentityBornDaysFromToday(0)));
    EXPECT_FALSE(IsIdentityNumber(IdentityBornDaysFromToday(1)));
}

TEST(FormatChecksTest, PhonesDigitsAndDates)
{
    for (const wchar_t* t : {L"13812345678", L"010-12345678", L"0571-8888888", L"021-62345678-123"}) EXPECT_TRUE(IsPhoneNumber(t)) << t;
    for (const wchar_t* t : {L"12812345678", L"1381234567", L"10-12345678", L"010-0234567", L"010-123", L"021-62345678-"})
        EXPECT_FALSE(IsPhoneNumber(t)) << t;
    EXPECT_TRUE(IsDigitsOnly(L"0012"));
    EXPECT_FALSE(IsDigitsOnly(L"12a"));
    EXPECT_FALSE(IsDigitsOnly(L""));
    int day = 0;
    EXPECT_TRUE(ParseDate(L"2024-02-29", day));
    EXPECT_EQ(day, 20240229);
    for (const wchar_t* t : {L"2023-02-29", L"1900-02-29", L"1799-12-31", L"2024-13-01", L"2024-1-1", L"24-01-01"}) EXPECT_FALSE(ParseDate(t, day)) << t;
}
