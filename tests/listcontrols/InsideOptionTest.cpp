/*
 * Checks the two heights of InsideOption, one for the selected and one for the unselected state.
 * Bare options show how the attribute text is read, and options in an opened window show when a
 * height is applied: on a change of selection, and only if both are above zero.
 */
#include "TestSkinWindow.h"
#include "window/InsideOption.h"
#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

// Each value goes to both attributes, so the two must read numbers alike.
struct NumberCase {
    const wchar_t* pstrValue;
    int nExpected;
};

class InsideOptionNumberTest : public ::testing::TestWithParam<NumberCase> {};

// The heights read like atol: blanks and a sign first, digits up to the first other character.
TEST_P(InsideOptionNumberTest, HeightsReadTheLeadingNumber)
{
    InsideOption option;
    option.SetAttribute(L"selected_h", GetParam().pstrValue);
    option.SetAttribute(L"unselected_h", GetParam().pstrValue);
    EXPECT_EQ(option.GetSelectedHeight(), GetParam().nExpected);
    EXPECT_EQ(option.GetUnselectedHeight(), GetParam().nExpected);
}

// "  +12px" gives 12 and "4 0" gives 4, as reading stops at the first character that does not fit.
// No digits or a null pointer give 0, and a number too large is held at INT_MAX.
INSTANTIATE_TEST_SUITE_P(Values, InsideOptionNumberTest, ::testing::Values(
    NumberCase{L"40", 40}, NumberCase{L"  +12px", 12}, NumberCase{L"-7", -7}, NumberCase{L"abc", 0},
    NumberCase{L"", 0}, NumberCase{nullptr, 0}, NumberCase{L"4 0", 4}, NumberCase{L"99999999999", INT_MAX}));

TEST(InsideOption, StartsWithoutHeightsAndKeepsOtherAttributes)
{
    InsideOption option;
    // -1 stands for a height never set, which stays distinct from the 0 that unreadable text
    // gives.
    EXPECT_EQ(option.GetSelectedHeight(), -1);
    EXPECT_EQ(option.GetUnselectedHeight(), -1);
    option.SetAttribute(L"Selected_h", L"40"); // not ours: exact case only
    option.SetAttribute(L"group", L"g");
    EXPECT_EQ(option.GetSelectedHeight(), -1);
    EXPECT_STREQ(option.GetGroup(), L"g");
}

// The option starts at height 30, so 30 in both results means that the heights were ignored.
struct HeightCase {
    const wchar_t* pstrAttributes; // of option "a"; "b" is its group partner
    int nAfterSelectingA;
    int nAfterSelectingB;
};

class InsideOptionHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(InsideOptionHeightTest, HeightFollowsSelectionOnlyWithBothHeightsPositive)
{
    std::wstring xml = L"<Window size=\"300,200\"><HorizontalLayout>"
                       L"<InsideOption name=\"a\" text=\"a\" width=\"100\" height=\"30\" group=\"g\" ";
    xml += GetParam().pstrAttributes;
    xml += L" /><InsideOption name=\"b\" text=\"b\" width=\"100\" height=\"30\" group=\"g\" />"
           L"</HorizontalLayout></Window>";
    TestSkinWindow window(xml);
    ASSERT_TRUE(window.Open(300, 200));
    auto* pA = window.Find<InsideOption>(L"a");
    ASSERT_NE(pA, nullptr);
    // Setting the heights alone changes nothing until the selection changes.
    EXPECT_EQ(pA->GetFixedHeight(), 30);

    // Clicking a selects it; clicking b later deselects a through the shared group, which drives
    // both changes.
    ASSERT_TRUE(TestDriver::Click(pA));
    EXPECT_TRUE(pA->IsSelected());
    EXPECT_EQ(pA->GetFixedHeight(), GetParam().nAfterSelectingA);
    // The fixed height is only a wish until layout runs, so the real position is compared after
    // it.
    window.Relayout();
    EXPECT_EQ(pA->GetPos().bottom - pA->GetPos().top, GetParam().nAfterSelectingA);

    ASSERT_TRUE(TestDriver::Click(window.Find(L"b")));
    EXPECT_FALSE(pA->IsSelected());
    EXPECT_EQ(pA->GetFixedHeight(), GetParam().nAfterSelectingB);
}

// The second case swaps the order of the attributes. The others leave one height missing, zero or
// negative, and then the valid one is not used either.
INSTANTIATE_TEST_SUITE_P(Attributes, InsideOptionHeightTest, ::testing::Values(
    HeightCase{L"selected_h=\"40\" unselected_h=\"24\"", 40, 24},
    HeightCase{L"unselected_h=\"24\" selected_h=\" 40px\"", 40, 24},
    HeightCase{L"selected_h=\"40\"", 30, 30},
    HeightCase{L"unselected_h=\"24\"", 30, 30},
    HeightCase{L"selected_h=\"40\" unselected_h=\"0\"", 30, 30},
    HeightCase{L"selected_h=\"0\" unselected_h=\"24\"", 30, 30},
    HeightCase{L"selected_h=\"-40\" unselected_h=\"24\"", 30, 30}));

// No click is needed here: being selected by the skin counts as a change of selection, so 40
// replaces the 30 of the height attribute.
TEST(InsideOption, SelectedFromTheSkinAppliesItsHeight)
{
    TestSkinWindow window(L"<Window size=\"300,200\"><HorizontalLayout>"
                          L"<InsideOption name=\"a\" height=\"30\" selected_h=\"40\" unselected_h=\"24\" selected=\"true\" />"
                          L"</HorizontalLayout></Window>");
    ASSERT_TRUE(window.Open(300, 200));
    EXPECT_EQ(window.Find(L"a")->GetFixedHeight(), 40);
}

} // namespace
