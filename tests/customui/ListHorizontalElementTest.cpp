/*
 * Checks list rows made of child controls by loading a skin into a real window and reading back
 * positions, selection state and rendered pixels. The fixture opens a new window for each test, so
 * a selection or a disabled row never carries over into the next one. Controls are looked up by
 * their skin names, and colours are tested through CountColour, which renders the window again on
 * each call and so sees the state left by the line before. The last test builds its own window and
 * adds rows in code, to get a list long enough to scroll.
 */
#include "TestSkinWindow.h"
#include <gtest/gtest.h>

namespace {

// The tests depend on these numbers. Two columns have fixed widths of 100 and 150 and the third
// has none. row0 has one child more than there are columns, and "loose" sits outside the list to
// show the layout without a header. Text, disabled text, hot and selected colours are pure and
// different, so that counting pixels tells them apart.
const wchar_t kListSkin[] = LR"(<Window size="640,300">
  <Font id="0" name="Tahoma" size="12" default="true" />
  <Font id="1" name="Tahoma" size="22" bold="true" />
  <VerticalLayout>
    <List name="list" bkcolor="#FFFFFFFF" itemhotbkcolor="#FF00FF00" itemselectedbkcolor="#FF0000FF">
      <ListHeader height="30">
        <ListHeaderItem name="h0" text="a" width="100" />
        <ListHeaderItem name="h1" text="b" width="150" />
        <ListHeaderItem name="h2" text="c" />
      </ListHeader>
      <CustomUI::ListHorizontalElement name="row0" height="40">
        <Label name="c0" text="WWWW" font="1" textcolor="#FFFF0000" disabledtextcolor="#FF808080" />
        <Label name="c1" text="WWWW" font="1" textcolor="#FFFF0000" disabledtextcolor="#FF808080" />
        <Label name="c2" text="WWWW" font="1" textcolor="#FFFF0000" disabledtextcolor="#FF808080" />
        <Label name="extra" text="x" />
      </CustomUI::ListHorizontalElement>
      <CustomUI::ListHorizontalElement name="row1" height="40">
        <Label name="d0" text="y" />
      </CustomUI::ListHorizontalElement>
    </List>
    <CustomUI::ListHorizontalElement name="loose" height="40">
      <Label name="l0" />
      <Label name="l1" />
    </CustomUI::ListHorizontalElement>
  </VerticalLayout>
</Window>)";

class ListHorizontalElementTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_window.Open(640, 300)); }

    RECT PosOf(LPCTSTR pstrName) { return m_window.Find(pstrName)->GetPos(); }

    // Subtracts the pixels that differ from the area, which leaves those that match exactly. For a
    // patch of 3 by 3 in one colour the area is 9 and CountNot gives 0, so the result is 9.
    int CountColour(const RECT& rc, DWORD rgb)
    {
        const TestDriver::CRenderedImage image = TestDriver::Render(m_window.GetHWND());
        return (rc.right - rc.left) * (rc.bottom - rc.top) - image.CountNot(rc, rgb);
    }

    TestSkinWindow m_window{kListSkin};
};

TEST_F(ListHorizontalElementTest, ChildrenTakeTheHeaderColumns)
{
    // Edges are compared with the header items as laid out, not with the widths in the skin, so
    // the third column is covered although it states no width.
    const wchar_t* const kPairs[][2] = {{L"h0", L"c0"}, {L"h1", L"c1"}, {L"h2", L"c2"}};
    for (const auto& pair : kPairs) {
        const RECT header = PosOf(pair[0]);
        const RECT cell = PosOf(pair[1]);
        EXPECT_EQ(cell.left, header.left) << pair[1];
        EXPECT_EQ(cell.right, header.right) << pair[1];
        EXPECT_EQ(cell.bottom - cell.top, 40) << pair[1];
    }
    EXPECT_EQ(PosOf(L"h1").right - PosOf(L"h1").left, 150);
    // A child beyond the last column gets no room rather than overlapping the others.
    const RECT extra = PosOf(L"extra");
    EXPECT_EQ(extra.right - extra.left, 0);
}

TEST_F(ListHorizontalElementTest, OutsideAListChildrenShareTheRowLikeAHorizontalLayout)
{
    const RECT loose = PosOf(L"loose");
    const RECT first = PosOf(L"l0");
    const RECT second = PosOf(L"l1");
    EXPECT_EQ(first.left, loose.left);
    EXPECT_EQ(second.right, loose.right);
    // The children meet without a gap. With the two checks above, they fill the whole row.
    EXPECT_EQ(first.right, second.left);
}

TEST_F(ListHorizontalElementTest, TheListOwnsAndIndexesItsRows)
{
    auto* pList = m_window.Find<DuiLib::CListUI>(L"list");
    ASSERT_EQ(pList->GetCount(), 2);
    // GetInterface hands back an untyped pointer, so the cast must name exactly the interface that
    // was asked for.
    auto* pRow = static_cast<DuiLib::IListItemUI*>(m_window.Find(L"row1")->GetInterface(L"ListItem"));
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->GetIndex(), 1);
    // The cast on the right turns the list into its owner interface, so that both sides point at
    // the same base part of the object.
    EXPECT_EQ(pRow->GetOwner(), static_cast<DuiLib::IListOwnerUI*>(pList));
}

TEST_F(ListHorizontalElementTest, SetEnabledGreysEveryLabelOfTheRow)
{
    auto* pRow = static_cast<CustomUI::ListHorizontalElement*>(m_window.Find(L"row0"));
    const RECT rcRow = pRow->GetPos();
    // Smoothed glyph edges blend with the background and match neither colour. A floor of 50
    // pixels therefore stands for "text is drawn" without depending on exact glyph shapes.
    ASSERT_GT(CountColour(rcRow, 0xFF0000u), 50);
    EXPECT_EQ(CountColour(rcRow, 0x808080u), 0);

    pRow->SetEnabled(false);
    // "extra" has no width and leaves no pixels to count, so its state can only be checked through
    // IsEnabled.
    for (const wchar_t* pstrName : {L"c0", L"c1", L"c2", L"extra"}) EXPECT_FALSE(m_window.Find(pstrName)->IsEnabled()) << pstrName;
    EXPECT_EQ(CountColour(rcRow, 0xFF0000u), 0);
    EXPECT_GT(CountColour(rcRow, 0x808080u), 50);

    pRow->SetEnabled(true);
    EXPECT_TRUE(m_window.Find(L"c1")->IsEnabled());
    EXPECT_GT(CountColour(rcRow, 0xFF0000u), 50);
}

TEST_F(ListHorizontalElementTest, ClickedRowIsSelectedAndDrawsTheListsSelectedColour)
{
    auto* pList = m_window.Find<DuiLib::CListUI>(L"list");
    auto* pRow0 = static_cast<CustomUI::ListHorizontalElement*>(m_window.Find(L"row0"));
    auto* pRow1 = static_cast<CustomUI::ListHorizontalElement*>(m_window.Find(L"row1"));

    ASSERT_TRUE(TestDriver::Click(m_window.Find(L"c0")));
    EXPECT_TRUE(pRow0->IsSelected());
    EXPECT_EQ(pList->GetCurSel(), 0);
    RECT rcRow0 = pRow0->GetPos();
    // Three by three pixels inside the row's top right corner, small enough to stay clear of the
    // text. A filled background gives 9 and another colour gives 0.
    RECT corner{rcRow0.right - 4, rcRow0.top + 2, rcRow0.right - 1, rcRow0.top + 5};
    EXPECT_EQ(CountColour(corner, 0x0000FFu), 9);

    // Only one row may be selected: choosing row1 has to clear row0, in its state, in the list's
    // index and on screen.
    ASSERT_TRUE(TestDriver::Click(pRow1));
    EXPECT_FALSE(pRow0->IsSelected());
    EXPECT_TRUE(pRow1->IsSelected());
    EXPECT_EQ(pList->GetCurSel(), 1);
    EXPECT_EQ(CountColour(corner, 0x0000FFu), 0);

    // Hovering the unselected row draws the list's hot colour, and leaving it takes it away.
    const RECT rcLabel = m_window.Find(L"c1")->GetPos();
    ::SendMessageW(m_window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(rcLabel.left + 5, rcLabel.top + 5));
    // The pointer is over a label inside the row, so this also shows that the row turns hot
    // through its child.
    EXPECT_TRUE(pRow0->IsHot());
    EXPECT_EQ(CountColour(corner, 0x00FF00u), 9);
    // The pointer moves to the label of the other row, not out of the window, so the hot state
    // must pass from row to row.
    const RECT rcOther = m_window.Find(L"d0")->GetPos();
    ::SendMessageW(m_window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(rcOther.left + 5, rcOther.top + 5));
    EXPECT_FALSE(pRow0->IsHot());
    EXPECT_EQ(CountColour(corner, 0x00FF00u), 0);
}

TEST_F(ListHorizontalElementTest, DisabledRowCannotBeSelected)
{
    auto* pRow0 = static_cast<CustomUI::ListHorizontalElement*>(m_window.Find(L"row0"));
    pRow0->SetEnabled(false);
    TestDriver::Click(pRow0);
    EXPECT_FALSE(pRow0->IsSelected());
    // -1 is the list's index for no selection. The click before it may report either result, since
    // only the selection matters here.
    EXPECT_EQ(m_window.Find<DuiLib::CListUI>(L"list")->GetCurSel(), -1);
}

} // namespace

namespace {

TEST(ListHorizontalElementInALongList, WheelOverARowScrollsTheList)
{
    TestSkinWindow window(LR"(<Window size="300,200"><VerticalLayout>
      <List name="list" vscrollbar="true"><ListHeader height="20"><ListHeaderItem /></ListHeader></List>
      </VerticalLayout></Window>)");
    ASSERT_TRUE(window.Open(300, 200));
    auto* pList = window.Find<DuiLib::CListUI>(L"list");
    for (int i = 0; i < 30; ++i) {
        // Nothing here deletes the row or its label: each is handed to its parent with Add.
        auto* pRow = new CustomUI::ListHorizontalElement;
        // Thirty rows of 30 need 900 pixels, far more than the window's height of 200, so there
        // must be something to scroll.
        pRow->SetFixedHeight(30);
        auto* pLabel = new DuiLib::CLabelUI;
        pLabel->SetText(L"row");
        pRow->Add(pLabel);
        pList->Add(pRow);
    }
    // Rows added in code have no positions yet. Both the scroll range and the row's rectangle
    // below come from this layout.
    window.Relayout();
    ASSERT_GT(pList->GetScrollRange().cy, 0);
    const RECT rc = pList->GetItemAt(1)->GetPos();
    // Starts in client coordinates, as WM_MOUSEMOVE expects, and is converted before the wheel
    // message, which carries screen coordinates. The negative delta turns the wheel towards the
    // user, which scrolls down.
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::ClientToScreen(window.GetHWND(), &pt);
    ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
    // Lets queued messages run before the position is read.
    TestDriver::PumpPending();
    EXPECT_GT(pList->GetScrollPos().cy, 0);
}

} // namespace
