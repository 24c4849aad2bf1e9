/*
 * Turns start and end texts, a validity flag and a day number into ValidityLine objects and checks
 * the period text, the dates, the stamp and the state that come out. One table of cases feeds the
 * main test, with its relative days counted from ValidityLine::Today(), so the expectations move
 * with the calendar. Smaller tests cover the stamp images, very long texts and the meaning of
 * today.
 */
#include <gtest/gtest.h>
#include "window/ValidityLine.h"
#include <cwchar>

namespace {

// A variant date counts days in its whole part, so adding -1 gives yesterday even across the end
// of a month or a year. The suffix is appended as it stands, which is how a time of day gets into
// a case.
std::wstring DayText(int offset, const wchar_t* suffix = L"")
{
    SYSTEMTIME st{};
    ::VariantTimeToSystemTime(ValidityLine::Today() + offset, &st);
    wchar_t text[64];
    std::swprintf(text, 64, L"%04u-%02u-%02u%ls", st.wYear, st.wMonth, st.wDay, suffix);
    return text;
}

using Stamp = ValidityLine::Stamp;

struct Case {
    const char* what;
    std::wstring start, end;
    bool valid;
    // The After fields are the dates as the object gives them back: "2015-1-5" returns padded as
    // "2015-01-05", while a text that is no date, such as "garbage", returns unchanged.
    std::wstring period, startAfter, endAfter;
    Stamp stamp;
    bool validAfter;
};

} // namespace

TEST(ValidityLine, PeriodStampAndStateFollowTheDatesAndTheServicesFlag)
{
    const std::wstring yesterday = DayText(-1), today = DayText(0), tomorrow = DayText(1);
    const Case cases[] = {
        {"ended yesterday", L"2015-01-01", yesterday, true,
         L"2015-01-01 -- " + yesterday, L"2015-01-01", yesterday, Stamp::Ended, false},
        {"ended yesterday late in the day", L"2015-01-01", DayText(-1, L" 23:59:59"), true,
         L"2015-01-01 -- " + yesterday, L"2015-01-01", yesterday, Stamp::Ended, false},
        {"ends today", L"2015-01-01", today, true,
         L"2015-01-01 -- " + today, L"2015-01-01", today, Stamp::None, true},
        {"ends tomorrow", today, tomorrow, true,
         today + L" -- " + tomorrow, today, tomorrow, Stamp::None, true},
        {"short start, no end", L"2015-1-5", L"", true,
         L"2015-01-05 -- 永久有效", L"2015-01-05", L"", Stamp::None, true},
        {"start with a time of day", L"2015-01-10 08:30:00", L"", true,
         L"2015-01-10 -- 永久有效", L"2015-01-10", L"", Stamp::None, true},
        {"start missing", L"", L"2030-06-01", true,
         L"缺少有效起始时间和结束时间", L"", L"2030-06-01", Stamp::None, true},
        {"both missing", L"", L"", true, L"需求不明确", L"", L"", Stamp::None, true},
        {"marked invalid by the service", L"2015-01-01", tomorrow, false,
         L"", L"2015-01-01", tomorrow, Stamp::Invalid, false},
        {"impossible month and day", L"9999-99-99", L"", true,
         L"需求不明确", L"9999-99-99", L"", Stamp::None, true},
        {"year, month and day zero", L"2015-01-01", L"0000-00-00", true,
         L"2015-01-01 -- 永久有效", L"2015-01-01", L"0000-00-00", Stamp::None, true},
        {"time zone suffix", L"2015-01-10T08:30:00+08:00", L"garbage", true,
         L"需求不明确", L"2015-01-10T08:30:00+08:00", L"garbage", Stamp::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValidityLine line(c.start.c_str(), c.end.c_str(), c.valid, ValidityLine::Today());
        EXPECT_EQ(line.GetPeriodText(), c.period);
        EXPECT_EQ(line.GetStartDate(), c.startAfter);
        EXPECT_EQ(line.GetEndDate(), c.endAfter);
        EXPECT_EQ(line.GetStamp(), c.stamp);
        EXPECT_EQ(line.IsValid(), c.validAfter);
        // The state text follows the resulting validity, not the flag passed in: an activity
        // flagged valid that ended yesterday must read 无效.
        EXPECT_STREQ(line.GetStateText(), c.validAfter ? L"有效" : L"无效");
    }
}

TEST(ValidityLine, StampImagesPlaceTheStampInsideItsControl)
{
    EXPECT_STREQ(ValidityLine::StampImage(Stamp::Ended),
                 L"file='Quillbox/ActivityEnd.png' dest='10,25,96,59'");
    EXPECT_STREQ(ValidityLine::StampImage(Stamp::Invalid),
                 L"file='Quillbox/ActivityBad.png' dest='10,25,68,59'");
    EXPECT_EQ(ValidityLine::StampImage(Stamp::None), nullptr);
}

TEST(ValidityLine, HostileTextsAreNotDates)
{
    std::wstring huge(100000, L'9');
    std::wstring hugeDate = L"2015-01-01" + std::wstring(100000, L' ');
    ValidityLine line(huge.c_str(), nullptr, true, ValidityLine::Today());
    EXPECT_EQ(line.GetPeriodText(), L"需求不明确");
    // A rejected start text is still kept whole, here all 100000 digits.
    EXPECT_EQ(line.GetStartDate(), huge);
    ValidityLine padded(hugeDate.c_str(), nullptr, true, ValidityLine::Today());
    EXPECT_TRUE(padded.IsValid());
}

TEST(ValidityLine, TodayIsMidnightOfTheLocalDate)
{
    DATE today = ValidityLine::Today();
    SYSTEMTIME st{};
    ASSERT_TRUE(::VariantTimeToSystemTime(today, &st));
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // The three fields are unsigned, so their sum is zero only when each of them is zero.
    EXPECT_EQ(st.wHour + st.wMinute + st.wSecond, 0);
    EXPECT_EQ(st.wDay, now.wDay);
}
