// The plug-in's skin class names meet their controls through one table: its own names exactly,
// the form container in any case (the form window used to mend that case by hand), the UI
// extension library's names exactly.
#include "window/PluginControls.h"
#include <gtest/gtest.h>
#include <memory>

TEST(PluginControlsTest, EachClassNameMatchesAsItsWindowsExpectAndNothingElseMatches)
{
    const struct {
        const wchar_t* pstrClass;
        const wchar_t* pstrInterface; // null: no control
    } cases[] = {
        {L"InsideList", L"List"},
        {L"insidelist", nullptr},
        {L"InsideOption", L"Option"},
        {L"INSIDEOPTION", nullptr},
        {L"FormContainer", L"FormContainer"},
        {L"formcontainer", L"FormContainer"},
        {L"CustomUI::Text", L"CustomUI::Text"},
        {L"customui::text", nullptr}, // the UI extension library keeps its exact names
        {L"InsideList ", nullptr},
        {L"Inside", nullptr},
        {L"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<DuiLib::CControlUI> control(CreatePluginControl(c.pstrClass));
        if (c.pstrInterface == nullptr) {
            EXPECT_EQ(control, nullptr) << (c.pstrClass ? c.pstrClass : L"(null)");
            continue;
        }
        ASSERT_NE(control, nullptr) << c.pstrClass;
        EXPECT_NE(control->GetInterface(c.pstrInterface), nullptr) << c.pstrClass;
    }
}
