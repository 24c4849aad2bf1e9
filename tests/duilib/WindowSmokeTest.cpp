/*
 * Builds a real window from skin text and follows it from layout through rendered pixels to a
 * simulated click, which must reach the window as an event of the clicked control alone. The
 * second test covers the paint manager's static paths, which belong to the process and not to a
 * window.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// Heights stack from the top: title takes rows 0 to 40, ok 40 to 80 and rule 80 to 100, so its
// one-pixel bottom border is row 99. The nameless control fills the remaining 100 rows.
const wchar_t kSkin[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200">
  <Font id="0" name="Tahoma" size="14"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <Label name="title" text="Hello" height="40" textcolor="#FF000000" font="0"/>
    <Button name="ok" text="OK" height="40" bkcolor="#FF2050C0" textcolor="#FFFFFFFF"/>
    <Control name="rule" height="20" bordercolor="#FFFF0000" bottombordersize="1"/>
    <Control/>
  </VerticalLayout>
</Window>)";

} // namespace

TEST_F(SkinWindowTest, WindowFromSkinLaysOutDrawsAndClicks)
{
    SkinWindow& w = OpenSkin(kSkin);
    RECT rc = {};
    ::GetClientRect(w.GetHWND(), &rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 200);

    CControlUI* title = w.Find(L"title");
    CControlUI* ok = w.Find(L"ok");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetClass(), L"ButtonUI");
    EXPECT_EQ(ok->GetPos().top, 40);
    EXPECT_EQ(ok->GetPos().bottom, 80);

    TestDriver::CRenderedImage image = TestDriver::Render(w.GetHWND());
    ASSERT_FALSE(image.IsEmpty());
    // Pixels compare as 0xRRGGBB, without the skin's alpha byte. Column 2 keeps clear of the
    // centred caption.
    EXPECT_EQ(image.At(2, 50), 0x2050C0u);         // button background
    EXPECT_EQ(image.At(2, 150), 0xFFFFFFu);        // root background below
    EXPECT_EQ(image.At(150, 99), 0xFF0000u);       // the rule's bottom border
    EXPECT_EQ(image.At(150, 90), 0xFFFFFFu);
    EXPECT_GT(image.CountDark(RECT{0, 0, 300, 40}), 10); // the title's glyphs
    EXPECT_GT(image.CountNot(RECT{0, 40, 300, 80}, 0x2050C0), 10); // the button's caption

    ASSERT_TRUE(TestDriver::Click(ok));
    EXPECT_TRUE(w.Saw(L"click:ok"));
    EXPECT_FALSE(w.Saw(L"click:title"));
}

TEST(PaintManagerStatics, PathsCarryTrailingBackslash)
{
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CDuiString instance = CPaintManagerUI::GetInstancePath();
    ASSERT_FALSE(instance.IsEmpty());
    EXPECT_EQ(instance.GetAt(instance.GetLength() - 1), L'\\');
    EXPECT_EQ(CPaintManagerUI::GetInstance(), ::GetModuleHandleW(nullptr));

    struct { LPCTSTR in; LPCTSTR out; } cases[] = {
        {L"C:\\skins", L"C:\\skins\\"},
        {L"C:\\skins\\", L"C:\\skins\\"},
        {L"C:/skins/", L"C:/skins/"},
        {L"", L""},
    };
    // A forward slash counts as an ending too, and an empty path stays empty. The last case leaves
    // the static path empty.
    for (auto& c : cases) {
        CPaintManagerUI::SetResourcePath(c.in);
        EXPECT_STREQ(CPaintManagerUI::GetResourcePath().GetData(), c.out) << c.in;
    }
}
