/*
 * Checks how DuiLib controls turn attribute text from skins into typed settings, and how tag names
 * turn into control objects. Table rows pair an input with an expected result, and a loop builds a
 * fresh control for each row so that no setting leaks from one row into the next. The first test
 * passes one name and value straight to SetAttribute, the second passes whole attribute strings to
 * ApplyAttributeList, and the third looks at what CreateBuiltinControl returns. The controls are
 * never put into a window, so the getters are read without any layout or painting.
 */
#include <DuiLib/UIlib.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace DuiLib;

namespace {

// RECT has no operator== of its own, so the four edges are compared one by one. Taking const
// references lets the table rows pass a braced list such as {1, 2, 3, 4} as the expected
// rectangle.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One row of the first test: the control to create, the single attribute to set on it, and the
// check that must be true afterwards.
struct AttributeCase {
    LPCTSTR tag;
    LPCTSTR name;
    LPCTSTR value;
    // Takes the base class so that one table can hold rows for different controls; a check that
    // needs a derived getter casts with As. It returns only a bool, so a failure reports the
    // attribute but not the value that was actually read.
    std::function<bool(CControlUI&)> holds;
};

// The cast is unchecked: T must be the class that the row's tag creates, or one of its bases.
// Pairing As<CLabelUI> with the tag "Control" would compile and then be undefined behaviour.
template <class T>
T& As(CControlUI& c) { return *static_cast<T*>(&c); }

} // namespace

TEST(AttributeParsing, SkinValuesReachTheirSetters)
{
    // Rows expecting 0, -1 or an unchanged flag rely on the defaults of a new control. Several
    // rules show only by comparing rows: "#112233" gains an FF alpha, while a malformed colour
    // gives 0; padding keeps -5, but a border size of -3 becomes 0; "TRUE" leaves a control
    // visible, so the case of a boolean value does not matter, whereas the attribute name "Width"
    // is ignored because of its case.
    const AttributeCase cases[] = {
        // colours
        {L"Control", L"bkcolor", L"#FF112233", [](CControlUI& c) { return c.GetBkColor() == 0xFF112233; }},
        {L"Control", L"bkcolor", L"#80112233", [](CControlUI& c) { return c.GetBkColor() == 0x80112233; }},
        {L"Control", L"bkcolor", L"#112233", [](CControlUI& c) { return c.GetBkColor() == 0xFF112233; }},
        {L"Control", L"bkcolor", L"0xFF010203", [](CControlUI& c) { return c.GetBkColor() == 0xFF010203; }},
        {L"Control", L"bkcolor", L"red", [](CControlUI& c) { return c.GetBkColor() == 0; }},
        {L"Control", L"bkcolor", L"#GG0000", [](CControlUI& c) { return c.GetBkColor() == 0; }},
        {L"Control", L"bkcolor", L"#FF11223344", [](CControlUI& c) { return c.GetBkColor() == 0; }},
        {L"Label", L"textcolor", L"#ff3691e4", [](CControlUI& c) { return As<CLabelUI>(c).GetTextColor() == 0xFF3691E4; }},
        // rectangles and sizes
        {L"Control", L"padding", L"1,2,3,4", [](CControlUI& c) { return SameRect(c.GetPadding(), {1, 2, 3, 4}); }},
        {L"Control", L"padding", L" -5, 2 ,3,4", [](CControlUI& c) { return SameRect(c.GetPadding(), {-5, 2, 3, 4}); }},
        {L"Control", L"padding", L"1,2,3", [](CControlUI& c) { return SameRect(c.GetPadding(), {0, 0, 0, 0}); }},
        {L"Control", L"padding", L"99999999999,0,0,0", [](CControlUI& c) { return c.GetPadding().left == 100000; }},
        {L"Container", L"inset", L"5,6,7,8", [](CControlUI& c) { return SameRect(As<CContainerUI>(c).GetInset(), {5, 6, 7, 8}); }},
        {L"Label", L"textpadding", L"2,0,2,0", [](CControlUI& c) { return SameRect(As<CLabelUI>(c).GetTextPadding(), {2, 0, 2, 0}); }},
        {L"Control", L"borderround", L"4,6", [](CControlUI& c) { return c.GetBorderRound().cx == 4 && c.GetBorderRound().cy == 6; }},
        {L"Control", L"bordersize", L"2", [](CControlUI& c) { return SameRect(c.GetBorderRect(), {2, 2, 2, 2}); }},
        {L"Control", L"bordersize", L"0,0,0,1", [](CControlUI& c) { return SameRect(c.GetBorderRect(), {0, 0, 0, 1}); }},
        {L"Control", L"bordersize", L"-3", [](CControlUI& c) { return SameRect(c.GetBorderRect(), {0, 0, 0, 0}); }},
        {L"Control", L"bottombordersize", L"1", [](CControlUI& c) { return SameRect(c.GetBorderRect(), {0, 0, 0, 1}); }},
        // lengths: negatives and garbage leave the length unset, absurd ones are clamped
        {L"Control", L"width", L"120", [](CControlUI& c) { return c.GetFixedWidth() == 120; }},
        {L"Control", L"height", L"-30", [](CControlUI& c) { return c.GetFixedHeight() == 0; }},
        {L"Control", L"height", L"abc", [](CControlUI& c) { return c.GetFixedHeight() == 0; }},
        {L"Control", L"height", L"2147483648", [](CControlUI& c) { return c.GetFixedHeight() == 100000; }},
        {L"Control", L"minheight", L"10", [](CControlUI& c) { return c.GetMinHeight() == 10; }},
        {L"Control", L"maxwidth", L"50", [](CControlUI& c) { return c.GetMaxWidth() == 50; }},
        {L"Container", L"childpadding", L"-4", [](CControlUI& c) { return As<CContainerUI>(c).GetChildPadding() == 0; }},
        {L"Control", L"pos", L"10,20,110,60", [](CControlUI& c) {
             // The value holds two corners, not a position and a size: the width is 110 - 10 = 100
             // and the height 60 - 20 = 40. The next row has its corners reversed and expects 0
             // for both rather than -40.
             return c.GetFixedXY().cx == 10 && c.GetFixedXY().cy == 20 && c.GetFixedWidth() == 100 && c.GetFixedHeight() == 40;
         }},
        {L"Control", L"pos", L"50,50,10,10", [](CControlUI& c) { return c.GetFixedWidth() == 0 && c.GetFixedHeight() == 0; }},
        // booleans are "true" only
        {L"Control", L"visible", L"false", [](CControlUI& c) { return !c.IsVisible(); }},
        {L"Control", L"visible", L"TRUE", [](CControlUI& c) { return c.IsVisible(); }},
        {L"Control", L"enabled", L"yes", [](CControlUI& c) { return !c.IsEnabled(); }},
        {L"Control", L"mouse", L"false", [](CControlUI& c) { return !c.IsMouseEnabled(); }},
        {L"Control", L"float", L"true", [](CControlUI& c) { return c.IsFloat(); }},
        // texts
        {L"Control", L"name", L"abc", [](CControlUI& c) { return c.GetName() == L"abc"; }},
        {L"Control", L"tooltip", L"tip", [](CControlUI& c) { return c.GetToolTip() == L"tip"; }},
        {L"Control", L"userdata", L"%s of %d", [](CControlUI& c) { return c.GetUserData() == L"%s of %d"; }},
        {L"Label", L"text", L"中文", [](CControlUI& c) { return c.GetText() == L"中文"; }},
        // label style
        {L"Label", L"align", L"center", [](CControlUI& c) { return (As<CLabelUI>(c).GetTextStyle() & DT_CENTER) != 0; }},
        {L"Label", L"align", L"right", [](CControlUI& c) { return (As<CLabelUI>(c).GetTextStyle() & (DT_RIGHT | DT_CENTER)) == DT_RIGHT; }},
        {L"Label", L"endellipsis", L"true", [](CControlUI& c) { return (As<CLabelUI>(c).GetTextStyle() & DT_END_ELLIPSIS) != 0; }},
        {L"Label", L"font", L"3", [](CControlUI& c) { return As<CLabelUI>(c).GetFont() == 3; }},
        {L"Label", L"font", L"x", [](CControlUI& c) { return As<CLabelUI>(c).GetFont() == -1; }},
        {L"Label", L"showhtml", L"true", [](CControlUI& c) { return As<CLabelUI>(c).IsShowHtml(); }},
        // buttons, options, progress
        {L"Button", L"hottextcolor", L"#ff808080", [](CControlUI& c) { return As<CButtonUI>(c).GetHotTextColor() == 0xFF808080; }},
        {L"Button", L"normalimage", L"file='a.png' corner='2,2,2,2'", [](CControlUI& c) {
             // The image description must come back character for character, inner single quotes
             // included. wcscmp compares the contents, where == on plain string pointers would
             // compare addresses.
             return wcscmp(As<CButtonUI>(c).GetNormalImage(), L"file='a.png' corner='2,2,2,2'") == 0;
         }},
        {L"Option", L"group", L"tabs", [](CControlUI& c) { return wcscmp(As<COptionUI>(c).GetGroup(), L"tabs") == 0; }},
        {L"Option", L"selected", L"true", [](CControlUI& c) { return As<COptionUI>(c).IsSelected(); }},
        {L"Progress", L"value", L"250", [](CControlUI& c) { return As<CProgressUI>(c).GetValue() == 100; }},
        {L"Progress", L"value", L"-5", [](CControlUI& c) { return As<CProgressUI>(c).GetValue() == 0; }},
        {L"Progress", L"max", L"10", [](CControlUI& c) { return As<CProgressUI>(c).GetMaxValue() == 10; }},
        // unknown names and wrong case change nothing
        {L"Control", L"nosuchattribute", L"1", [](CControlUI& c) { return c.GetFixedWidth() == 0 && c.IsVisible(); }},
        {L"Control", L"Width", L"40", [](CControlUI& c) { return c.GetFixedWidth() == 0; }},
        {L"List", L"Header", L"hidden", [](CControlUI& c) { return As<CListUI>(c).GetHeader()->IsVisible(); }},
        {L"List", L"header", L"hidden", [](CControlUI& c) { return !As<CListUI>(c).GetHeader()->IsVisible(); }},
        {L"Container", L"vscrollbar", L"true", [](CControlUI& c) { return As<CContainerUI>(c).GetVerticalScrollBar() != nullptr; }},
    };
    for (const auto& tc : cases) {
        // The caller owns the control that the factory returns, so the unique_ptr deletes it at
        // the end of the row.
        std::unique_ptr<CControlUI> control(CreateBuiltinControl(tc.tag));
        // A fatal check, because the next lines dereference the pointer; it ends the whole test,
        // while a failed EXPECT_TRUE below lets the remaining rows run.
        ASSERT_NE(control, nullptr) << tc.tag;
        control->SetAttribute(tc.name, tc.value);
        EXPECT_TRUE(tc.holds(*control)) << tc.tag << " " << tc.name << "=\"" << tc.value << "\"";
    }
}

// Pairs read before a syntax error stay applied, and nothing after it is. With width="7" followed
// by an unclosed height, the width is 7 and the height stays 0; with an unquoted width=7 at the
// start, even the well-formed height after it is lost.
TEST(AttributeParsing, AttributeListAppliesPairsInOrderAndStopsAtBrokenTail)
{
    // A repeated name takes its last value, so 10 then 30 gives 30. Either quote character may
    // enclose a value, and the other one may then appear inside it, as in the text x="y".
    // Attributes a row does not reach are expected at 0 or empty.
    struct { LPCTSTR list; int width; int height; LPCTSTR text; } cases[] = {
        {L"width=\"10\" height=\"20\" text=\"a b\"", 10, 20, L"a b"},
        {L"width='10' width='30'", 30, 0, L""},
        {L"  width = \"5\"   text='x=\"y\"' ", 5, 0, L"x=\"y\""},
        {L"width=\"7\" height=\"8", 7, 0, L""},
        {L"width=7 height=\"8\"", 0, 0, L""},
        {L"", 0, 0, L""},
    };
    for (auto& tc : cases) {
        // A label is used because the rows also set text; a new one per row keeps an earlier width
        // or text from hiding a pair that was not applied.
        CLabelUI label;
        label.ApplyAttributeList(tc.list);
        EXPECT_EQ(label.GetFixedWidth(), tc.width) << tc.list;
        EXPECT_EQ(label.GetFixedHeight(), tc.height) << tc.list;
        EXPECT_EQ(label.GetText(), tc.text) << tc.list;
    }
}

TEST(AttributeParsing, EveryTagMakesItsClassAndAnswersItsInterface)
{
    // The lower-case and upper-case tags show that tag lookup ignores case. The interface name
    // usually equals the tag, but ListContainerElement answers to "ListItem", so it has its own
    // column.
    struct { LPCTSTR tag; LPCTSTR cls; LPCTSTR iface; } cases[] = {
        {L"Control", L"ControlUI", L"Control"},
        {L"VerticalLayout", L"VerticalLayoutUI", L"VerticalLayout"},
        {L"horizontallayout", L"HorizontalLayoutUI", L"HorizontalLayout"},
        {L"TabLayout", L"TabLayoutUI", L"TabLayout"},
        {L"List", L"ListUI", L"List"},
        {L"ListHeader", L"ListHeaderUI", L"ListHeader"},
        {L"ListHeaderItem", L"ListHeaderItemUI", L"ListHeaderItem"},
        {L"ListContainerElement", L"ListContainerElementUI", L"ListItem"},
        {L"Label", L"LabelUI", L"Label"},
        {L"Text", L"TextUI", L"Text"},
        {L"BUTTON", L"ButtonUI", L"Button"},
        {L"Option", L"OptionUI", L"Option"},
        {L"Progress", L"ProgressUI", L"Progress"},
        {L"Edit", L"EditUI", L"Edit"},
        {L"RichEdit", L"RichEditUI", L"RichEdit"},
        {L"ActiveX", L"ActiveXUI", L"ActiveX"},
        {L"ScrollBar", L"ScrollBarUI", L"ScrollBar"},
    };
    for (auto& tc : cases) {
        std::unique_ptr<CControlUI> c(CreateBuiltinControl(tc.tag));
        ASSERT_NE(c, nullptr) << tc.tag;
        EXPECT_STREQ(c->GetClass(), tc.cls);
        EXPECT_NE(c->GetInterface(tc.iface), nullptr) << tc.tag;
        // Derived controls must still answer to the base name as well as to their own.
        EXPECT_NE(c->GetInterface(L"Control"), nullptr) << tc.tag;
        // Class names and interface names are separate sets: a button reports the class "ButtonUI"
        // but is found only under "Button", so asking for "ButtonUI" must give null.
        EXPECT_EQ(c->GetInterface(tc.cls), nullptr) << "interface names carry no UI suffix: " << tc.tag;
    }
    // A tag the factory does not know, or an empty one, gives null instead of a plain control, so
    // callers have to check the result before using it.
    EXPECT_EQ(CreateBuiltinControl(L"InsideList"), nullptr);
    EXPECT_EQ(CreateBuiltinControl(L""), nullptr);
}
