#include "FormEngine/CDecimal.h"
#include <gtest/gtest.h>

using FormEngine::CDecimal;

namespace {

CDecimal D(const wchar_t* text)
{
    CDecimal d;
    EXPECT_TRUE(CDecimal::Parse(text, d)) << text;
    return d;
}

} // namespace

TEST(CDecimalTest, ParsesOnlyPlainDecimals)
{
    const wchar_t* good[] = {L"0", L"-12.50", L"+3", L".5", L"1234567890123456.78"};
    CDecimal parsed;
    for (const wchar_t* t : good) EXPECT_TRUE(CDecimal::Parse(t, parsed)) << t;
    const wchar_t* bad[] = {L"", L"-", L"1,000", L"1e5", L"1.2.3", L" 1", L"99999999999999999999", L"0x10", L"１２"};
    CDecimal d;
    for (const wchar_t* t : bad) EXPECT_FALSE(CDecimal::Parse(t, d)) << t;
    EXPECT_EQ(D(L"-12.50").ToString(), L"-12.50");
    EXPECT_EQ(D(L".5").ToString(), L"0.5");
}

TEST(CDecimalTest, ArithmeticIsExact)
{
    CDecimal r;
    // 0.1 + 0.2 is exactly 0.3, which binary floating point misses.
    ASSERT_TRUE(D(L"0.1").Add(D(L"0.2"), r));
    EXPECT_EQ(r, D(L"0.3"));
    ASSERT_TRUE(D(L"1200000.00").Multiply(D(L"0.25"), r));
    EXPECT_EQ(r.ToString(2), L"300000.00");
    ASSERT_TRUE(D(L"10").Divide(D(L"3"), r));
    EXPECT_EQ(r.ToString(), L"3.3333333333");
    ASSERT_TRUE(D(L"2").Divide(D(L"3"), r));
    EXPECT_EQ(r.ToString(4), L"0.6667");
    EXPECT_FALSE(D(L"1").Divide(D(L"0"), r));
    ASSERT_TRUE(D(L"5").Subtract(D(L"7.25"), r));
    EXPECT_EQ(r.ToString(), L"-2.25");
}

TEST(CDecimalTest, RoundsHalfAwayFromZero)
{
    struct Case {
        const wchar_t* value;
        int scale;
        const wchar_t* expected;
    } cases[] = {{L"2.345", 2, L"2.35"}, {L"-2.345", 2, L"-2.35"}, {L"2.344", 2, L"2.34"},
                 {L"0.5", 0, L"1"},      {L"-0.5", 0, L"-1"},      {L"7", 2, L"7.00"}};
    for (const Case& c : cases) EXPECT_EQ(D(c.value).ToString(c.scale), c.expected) << c.value;
}

TEST(CDecimalTest, OverflowIsRefusedNotWrapped)
{
    CDecimal big = D(L"9223372036854775807"), r;
    EXPECT_FALSE(big.Add(D(L"1"), r));
    EXPECT_FALSE(big.Multiply(D(L"2"), r));
    EXPECT_FALSE(D(L"-9223372036854775808").Negate(r));
    // Values too far apart in scale still compare exactly.
    EXPECT_GT(big.Compare(D(L"0.000000000000000001")), 0);
    EXPECT_LT(D(L"-9223372036854775807").Compare(D(L"0.5")), 0);
    // A product whose exact mantissa does not fit gives up its last decimals, not its value.
    CDecimal product;
    ASSERT_TRUE(D(L"0.3333333333").Multiply(D(L"90000000000.00"), product));
    EXPECT_EQ(product.ToString(2), L"29999999997.00");
    ASSERT_TRUE(D(L"1.23456789012345678").Multiply(D(L"1.5"), product));
    EXPECT_EQ(product.ToString(), L"1.851851835185185170");
    EXPECT_FALSE(D(L"4000000000000000000").Multiply(D(L"3.00"), product));
}

// A product with more than 18 decimals was rounded to 18 first and then to the result's own
// decimals, so 0.00499999999999999995 came out as 0.01: each of these rounds the exact product.
TEST(CDecimalTest, ProductsBeyondEighteenDecimalsRoundOnce)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* plus; // added to the product before it is rounded
        int scale;
        const wchar_t* expected;
    } cases[] = {
        {L"0.0000000005", L"9999999.9999999999", L"0", 2, L"0.00"},   // 0.00499999999999999995
        {L"-0.0000000005", L"9999999.9999999999", L"0", 2, L"0.00"},  // rounds toward zero too
        {L"0.0000000005", L"10000000.0000000001", L"0", 2, L"0.01"},  // 0.00500000000000000005
        {L"0.0000000005", L"9999999.9999999999", L"1", 2, L"1.00"},   // the side survives a sum
        {L"0.0000000005", L"9999999.9999999999", L"-1", 2, L"-1.00"},  // -0.99500000000000000005
        {L"-0.0000000005", L"9999999.9999999999", L"-1", 2, L"-1.00"}, // -1.00499999999999999995
        {L"0.0000000005", L"9999999.9999999999", L"0", 18, L"0.005000000000000000"}, // its own 18 decimals
        {L"0.000000005", L"0.5", L"0", 9, L"0.000000003"},             // exact halves still round up
    };
    for (const Case& c : cases) {
        CDecimal product, sum, rounded;
        ASSERT_TRUE(D(c.a).Multiply(D(c.b), product)) << c.a;
        ASSERT_TRUE(product.Add(D(c.plus), sum));
        ASSERT_TRUE(sum.Round(c.scale, rounded));
        EXPECT_EQ(rounded.ToString(), c.expected) << c.a << " x " << c.b << " + " << c.plus;
    }
}
