/*
 * Asks CControlConstructor for controls by class name and checks which names give one. A table
 * supplies names and expected classes to one parameterised test, and a second test checks the
 * interfaces of the list row. The created control belongs to the caller, so both hold it in a
 * unique_ptr.
 */
#include "CustomUI/CustomUI.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ConstructorCase {
    const wchar_t* pstrClass;
    const wchar_t* pstrExpectedClass; // null: no control
};

class CControlConstructorTest : public ::testing::TestWithParam<ConstructorCase> {};

TEST_P(CControlConstructorTest, CreatesOnlyItsOwnClassesByExactName)
{
    CControlConstructor constructor;
    std::unique_ptr<DuiLib::CControlUI> control(constructor.CreateControl(GetParam().pstrClass));
    if (GetParam().pstrExpectedClass == nullptr) {
        EXPECT_EQ(control, nullptr);
    } else {
        ASSERT_NE(control, nullptr);
        // Compares the control's own class name, so returning the wrong kind of control is caught
        // too.
        EXPECT_STREQ(control->GetClass(), GetParam().pstrExpectedClass);
    }
}

// Names must match to the letter: another case, a trailing space or a class of another library
// gives null, as do empty and null names.
INSTANTIATE_TEST_SUITE_P(Names, CControlConstructorTest, ::testing::Values(
    ConstructorCase{L"CustomUI::Text", L"CustomUI::Text"},
    ConstructorCase{L"CustomUI::FileIcon", L"CustomUI::FileIcon"},
    ConstructorCase{L"CustomUI::ListHorizontalElement", L"CustomUI::ListHorizontalElement"},
    ConstructorCase{L"customui::text", nullptr},
    ConstructorCase{L"CustomUI::Text ", nullptr},
    ConstructorCase{L"Label", nullptr},
    ConstructorCase{L"InsideList", nullptr},
    ConstructorCase{L"", nullptr},
    ConstructorCase{nullptr, nullptr}));

TEST(CControlConstructor, ListElementIsAListItemAndAHorizontalLayout)
{
    CControlConstructor constructor;
    std::unique_ptr<DuiLib::CControlUI> row(constructor.CreateControl(L"CustomUI::ListHorizontalElement"));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->GetInterface(L"ListItem"), nullptr);
    EXPECT_NE(row->GetInterface(L"HorizontalLayout"), nullptr);
}

} // namespace
