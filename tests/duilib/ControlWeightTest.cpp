#include <DuiLib/UIlib.h>
#include <gtest/gtest.h>

using namespace DuiLib;

// A list of thousands of rows is thousands of containers and labels: each pays for what it
// uses, and the attributes a row's label never sets (images, borders, tool tip, user data,
// padding, size limits) live out of line.
TEST(ControlWeight, ControlsCarryOnlyWhatTheyUse)
{
    EXPECT_EQ(sizeof(CDuiString), sizeof(void*));
    EXPECT_EQ(sizeof(CEventSource), sizeof(void*));
    // Room is left for a few pointers more per control.
    EXPECT_LE(sizeof(CControlUI), 80u);
    EXPECT_LE(sizeof(CLabelUI), 100u);
    EXPECT_LE(sizeof(CHorizontalLayoutUI), 140u);
}

TEST(ControlWeight, OutOfLineAttributesKeepTheirDefaultsUntilSet)
{
    CLabelUI label;
    label.SetToolTip(L"tip"); // makes the out-of-line block: the others keep their defaults
    EXPECT_STREQ(label.GetToolTip(), L"tip");
    EXPECT_EQ(label.GetMaxWidth(), 9999);
    EXPECT_EQ(label.GetMaxHeight(), 9999);
    EXPECT_EQ(label.GetMinWidth(), 0);
    EXPECT_EQ(label.GetBorderSize(), 0);
    EXPECT_EQ(label.GetBorderColor(), 0u);
    EXPECT_TRUE(label.GetUserData().IsEmpty());
    EXPECT_EQ(label.GetTag(), 0u);
    EXPECT_EQ(label.GetTextPadding().left, 0);

    CLabelUI fresh;
    EXPECT_EQ(fresh.GetMaxWidth(), 9999);
    EXPECT_STREQ(fresh.GetBkImage(), L"");
    fresh.SetMaxWidth(120);
    fresh.SetTextPadding(RECT{1, 2, 3, 4});
    fresh.SetDisabledTextColor(0xFF808080);
    EXPECT_EQ(fresh.GetMaxWidth(), 120);
    EXPECT_EQ(fresh.GetTextPadding().bottom, 4);
    EXPECT_EQ(fresh.GetDisabledTextColor(), 0xFF808080u);
    EXPECT_EQ(fresh.GetMaxHeight(), 9999);
}
