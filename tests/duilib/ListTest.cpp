/*
 * Exercises a skinned list with a three-column header inside a real window. The fixture opens the
 * skin, fills the list with rows of named labels and renders once, so the tests start from a
 * finished layout. They then check cell positions, painting, scrolling, selection and keyboard
 * focus by sending input through TestDriver or window messages and reading the controls back. Rows
 * made by the fixture count their paint calls in a shared global, which a test resets before the
 * render it wants to measure.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// The header takes 24 of the 224 pixels and leaves a body of 200, room for ten rows of 20. Column
// C has no width and gets the rest: 300 - 100 - 50 = 150.
const wchar_t kSkin[] = LR"(<Window size="300,224">
  <VerticalLayout>
    <List name="list" vscrollbar="true" itemselectedbkcolor="#FF00FF00">
      <ListHeader height="24">
        <ListHeaderItem text="A" width="100"/>
        <ListHeaderItem text="B" width="50"/>
        <ListHeaderItem text="C"/>
      </ListHeader>
    </List>
  </VerticalLayout>
</Window>)";

// Shared by all CountingRow objects and not reset by Build, whose own render already adds to it.
int g_painted = 0;

// Counts how often a row is asked to paint, then paints as usual, so the count reveals whether
// rows outside the body are skipped.
class CountingRow : public CListContainerElementUI {
public:
    void DoPaint(HDC hDC, const RECT& rcPaint) override
    {
        ++g_painted;
        CListContainerElementUI::DoPaint(hDC, rcPaint);
    }
};

class ListTest : public SkinWindowTest {
protected:
    // Returns the list owned by the opened window. Passing 0 gives an empty list that a test can
    // fill with its own rows.
    CListUI* Build(int rows)
    {
        SkinWindow& w = OpenSkin(kSkin, 300, 224);
        auto* list = static_cast<CListUI*>(w.Find(L"list"));
        for (int i = 0; i < rows; ++i) {
            auto* row = new CountingRow;
            row->SetFixedHeight(20);
            for (int c = 0; c < 3; ++c) {
                auto* label = new CLabelUI;
                CDuiString name;
                name.Format(L"r%dc%d", i, c);
                label->SetName(name);
                // Without this the labels would take the mouse, and a click in a row would land on
                // a label instead of the row.
                label->SetMouseEnabled(false);
                row->Add(label);
            }
            // An ASSERT macro cannot stand here: it returns without a value, and Build returns a
            // pointer.
            EXPECT_TRUE(list->Add(row));
        }
        TestDriver::PumpPending();
        TestDriver::Render(w.GetHWND());
        return list;
    }
};

} // namespace

TEST_F(ListTest, HeaderColumnsPlaceTheCellsOfEachRow)
{
    CListUI* list = Build(5);
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->GetHeader()->GetCount(), 3);
    EXPECT_EQ(list->GetHeader()->GetPos().bottom - list->GetHeader()->GetPos().top, 24);
    EXPECT_EQ(list->GetItemIndex(list->GetItemAt(3)), 3);
    EXPECT_EQ(list->GetItemIndex(list->GetHeader()), -1) << "the header is not one of the rows";
    // Row 2 starts below the header and two rows: 24 + 2 * 20 = 64.
    struct { LPCTSTR cell; LONG left; LONG right; LONG top; } cells[] = {
        {L"r0c0", 0, 100, 24}, {L"r0c1", 100, 150, 24}, {L"r0c2", 150, 300, 24}, {L"r2c1", 100, 150, 64},
    };
    for (auto& c : cells) {
        RECT rc = m_window->Find(c.cell)->GetPos();
        EXPECT_EQ(rc.left, c.left) << c.cell;
        EXPECT_EQ(rc.right, c.right) << c.cell;
        EXPECT_EQ(rc.top, c.top) << c.cell;
    }
    // The header takes attribute lists from outside, as a styled list does.
    list->GetHeader()->ApplyAttributeList(L"height=\"30\"");
    // Rendering again brings the layout up to date before the moved row is read.
    TestDriver::Render(m_window->GetHWND());
    EXPECT_EQ(m_window->Find(L"r0c0")->GetPos().top, 30);
}

TEST_F(ListTest, OnlyVisibleRowsArePaintedAndTheBodyScrolls)
{
    CListUI* list = Build(100);
    g_painted = 0;
    TestDriver::Render(m_window->GetHWND());
    EXPECT_GT(g_painted, 5);
    // Ten rows fill the 200 pixel body; the bound leaves room for one more that is partly in view.
    EXPECT_LE(g_painted, 11) << "rows outside the body were painted";
    EXPECT_EQ(list->GetScrollRange().cy, 100 * 20 - 200);

    CControlUI* row = list->GetItemAt(1);
    RECT rc = row->GetPos();
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(m_window->GetHWND(), &pt);
    ::SendMessageW(m_window->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
    EXPECT_GT(list->GetScrollPos().cy, 0) << "the wheel over a row scrolls its list";
    int afterWheel = list->GetScrollPos().cy;
    ::SendMessageW(m_window->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
    EXPECT_LT(list->GetScrollPos().cy, afterWheel);

    // Dragging the thumb down by a tenth of the track scrolls about a tenth of the range.
    RECT thumb = list->GetVerticalScrollBar()->GetThumbRect();
    POINT from = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // The thumb's centre can travel the bar's height less the thumb's own length, so that
    // difference is what maps onto the scroll range.
    int track = list->GetVerticalScrollBar()->GetHeight() - (thumb.bottom - thumb.top);
    // The pointer wanders off the narrow bar while dragging; the drag goes on.
    ASSERT_TRUE(TestDriver::Drag(m_window->GetHWND(), from, POINT{from.x - 60, from.y + track / 10}));
    // The range is 1800, so the expected position is 180 with a tolerance of 90.
    EXPECT_NEAR(list->GetScrollPos().cy, list->GetScrollRange().cy / 10, list->GetScrollRange().cy / 20);
    // The cells move up by the scrolled distance from their resting place under the 24 pixel
    // header.
    EXPECT_EQ(m_window->Find(L"r0c0")->GetPos().top, 24 - list->GetScrollPos().cy);
}

TEST_F(ListTest, ClickingARowSelectsItAndRemovalReindexes)
{
    CListUI* list = Build(5);
    ASSERT_TRUE(TestDriver::Click(list->GetItemAt(2)));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_TRUE(m_window->Saw(L"itemselect:list"));
    // GetInterface hands back an untyped pointer, so the name asked for and the type cast to must
    // agree.
    auto* item = static_cast<IListItemUI*>(list->GetItemAt(2)->GetInterface(L"ListItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsSelected());
    ASSERT_TRUE(TestDriver::Click(list->GetItemAt(4)));
    EXPECT_FALSE(item->IsSelected());
    EXPECT_TRUE(list->RemoveAt(0));
    // The selection follows its row: row 4 becomes row 3 once row 0 is gone.
    EXPECT_EQ(list->GetCurSel(), 3);
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(static_cast<IListItemUI*>(list->GetItemAt(i)->GetInterface(L"ListItem"))->GetIndex(), i);
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetHeader()->GetCount(), 3) << "RemoveAll empties the body only";
}

TEST_F(ListTest, TabBringsAFocusedRowIntoTheVisibleBody)
{
    CListUI* list = Build(0);
    for (int i = 0; i < 30; ++i) {
        auto* row = new CListContainerElementUI;
        row->SetFixedHeight(20);
        auto* button = new CButtonUI;
        CDuiString name;
        name.Format(L"b%d", i);
        button->SetName(name);
        row->Add(button);
        list->Add(row);
    }
    TestDriver::Render(m_window->GetHWND());
    HWND h = m_window->GetHWND();
    // The first Tab focuses b0, so 21 of them reach b20, which unscrolled would start 400 pixels
    // down a 200 pixel body.
    for (int i = 0; i < 21; ++i) ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    ASSERT_EQ(m_window->Manager().GetFocus(), m_window->Find(L"b20"));
    TestDriver::Render(h);
    const RECT body = list->GetList()->GetPos();
    const RECT rc = m_window->Find(L"b20")->GetPos();
    EXPECT_GE(rc.top, body.top);
    EXPECT_LE(rc.bottom, body.bottom) << "the focused row lies below the visible body";
    // Back to the first: the list scrolls up again.
    for (int i = 0; i < 10; ++i) ::SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    // Nine Tabs lead from b20 to the last button, b29, and the tenth wraps round to b0.
    ASSERT_EQ(m_window->Manager().GetFocus(), m_window->Find(L"b0"));
    TestDriver::Render(h);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
}
