/*
 * Lays out real DuiLib containers without opening a window and compares the rectangles their
 * children receive. The first test drives vertical and horizontal layouts from one table; the
 * others build small trees by hand for hidden and floating children, tabs, scrolling and repeated
 * adds. A tree is configured before SetPos, because SetPos performs the layout that the position
 * checks read. Children are created with new, handed to a container with Add and afterwards used
 * through plain pointers.
 */
#include <DuiLib/UIlib.h>
#include <gtest/gtest.h>
#include <vector>

using namespace DuiLib;

namespace {

// Describes a child without naming an axis: the test maps fixed and minMain to height in a
// vertical layout and to width in a horizontal one.
struct Child {
    int fixed;      // main-axis length, 0 = stretch
    int cross;      // cross-axis length, 0 = fill
    RECT padding;
    int minMain;
};

struct LayoutCase {
    const char* what;
    bool vertical;
    RECT inset;
    int childPadding;
    std::vector<Child> children;
    // Runs parallel to children: entry i is the rectangle wanted for child i, so both lists need
    // the same length.
    std::vector<RECT> expected;
};

} // namespace

TEST(Layout, LinearLayoutsShareRoomAmongStretchingChildren)
{
    const RECT none = {};
    // The room is 200 by 100 in every case. In the horizontal case with gaps of 10 the stretching
    // child gets 200 - 50 - 30 - 2 * 10 = 100 and spans 60 to 160. In the minimum case the equal
    // share is 50: the first child is raised to 80, the second keeps its 50 and runs past the room
    // to 130.
    const LayoutCase cases[] = {
        {"fixed then stretch", true, none, 0, {{40, 0, none, 0}, {0, 0, none, 0}}, {{0, 0, 200, 40}, {0, 40, 200, 100}}},
        {"two stretch share equally, last takes remainder", true, none, 0, {{0, 0, none, 0}, {0, 0, none, 0}, {0, 0, none, 0}},
         {{0, 0, 200, 33}, {0, 33, 200, 66}, {0, 66, 200, 100}}},
        {"inset and child padding", true, {10, 5, 10, 5}, 4, {{20, 0, none, 0}, {0, 0, none, 0}},
         {{10, 5, 190, 25}, {10, 29, 190, 95}}},
        {"padding moves and shrinks", true, none, 0, {{30, 0, {5, 2, 7, 3}, 0}, {0, 0, none, 0}},
         {{5, 2, 193, 32}, {0, 35, 200, 100}}},
        {"fixed cross size", true, none, 0, {{30, 50, none, 0}}, {{0, 0, 50, 30}}},
        {"cross size larger than room is clipped", true, none, 0, {{30, 500, none, 0}}, {{0, 0, 200, 30}}},
        {"min height beats the share", true, none, 0, {{0, 0, none, 80}, {0, 0, none, 0}}, {{0, 0, 200, 80}, {0, 80, 200, 130}}},
        {"fixed too big for the room overflows", true, none, 0, {{150, 0, none, 0}, {0, 0, none, 0}}, {{0, 0, 200, 150}, {0, 150, 200, 150}}},
        {"horizontal: fixed, stretch, fixed", false, none, 10, {{50, 0, none, 0}, {0, 0, none, 0}, {30, 20, none, 0}},
         {{0, 0, 50, 100}, {60, 0, 160, 100}, {170, 0, 200, 20}}},
        {"horizontal: inset", false, {4, 4, 4, 4}, 0, {{0, 0, none, 0}}, {{4, 4, 196, 96}}},
    };
    for (const auto& tc : cases) {
        // Both branches are cast because the conditional operator needs one common pointer type.
        std::unique_ptr<CContainerUI> root(tc.vertical ? static_cast<CContainerUI*>(new CVerticalLayoutUI)
                                                       : static_cast<CContainerUI*>(new CHorizontalLayoutUI));
        root->SetInset(tc.inset);
        root->SetChildPadding(tc.childPadding);
        std::vector<CControlUI*> made;
        for (const Child& ch : tc.children) {
            auto* c = new CControlUI;
            if (tc.vertical) {
                c->SetFixedHeight(ch.fixed);
                c->SetFixedWidth(ch.cross);
                c->SetMinHeight(ch.minMain);
            } else {
                c->SetFixedWidth(ch.fixed);
                c->SetFixedHeight(ch.cross);
                c->SetMinWidth(ch.minMain);
            }
            c->SetPadding(ch.padding);
            ASSERT_TRUE(root->Add(c));
            made.push_back(c);
        }
        // Must follow the last Add: the stretch shares depend on the complete set of children.
        root->SetPos(RECT{0, 0, 200, 100});
        for (size_t i = 0; i < made.size(); ++i) {
            const RECT& got = made[i]->GetPos();
            const RECT& want = tc.expected[i];
            EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
                << tc.what << ", child " << i << ": got " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        }
    }
}

TEST(Layout, HiddenAndFloatChildrenTakeNoRoom)
{
    CVerticalLayoutUI root;
    auto* hidden = new CControlUI;
    hidden->SetFixedHeight(50);
    hidden->SetVisible(false);
    auto* floating = new CControlUI;
    floating->SetAttribute(L"float", L"true");
    // Float coordinates count from the container's corner: with root at 100,100 the corners 5,6
    // and 25,16 become 105,106 and 125,116.
    floating->SetAttribute(L"pos", L"5,6,25,16");
    auto* stretch = new CControlUI;
    root.Add(hidden);
    root.Add(floating);
    root.Add(stretch);
    root.SetPos(RECT{100, 100, 300, 200});
    // The stretching child spans the full 100 pixels, so neither the hidden child's 50 nor the
    // float's height was set aside.
    EXPECT_EQ(stretch->GetPos().top, 100);
    EXPECT_EQ(stretch->GetPos().bottom, 200);
    RECT f = floating->GetPos();
    EXPECT_TRUE(f.left == 105 && f.top == 106 && f.right == 125 && f.bottom == 116);
}

TEST(Layout, TabLayoutShowsOnlyTheSelectedChildFillingTheContent)
{
    CTabLayoutUI tab;
    tab.SetInset(RECT{2, 2, 2, 2});
    auto* a = new CControlUI;
    auto* b = new CControlUI;
    tab.Add(a);
    tab.Add(b);
    // The first page added becomes the selection by itself; the second arrives hidden.
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(tab.SelectItem(1, false));
    tab.SetPos(RECT{0, 0, 100, 50});
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    RECT r = b->GetPos();
    // The page fills the tab area less the inset of 2 on each side: 100 - 2 = 98 and 50 - 2 = 48.
    EXPECT_TRUE(r.left == 2 && r.top == 2 && r.right == 98 && r.bottom == 48);
    // An index past either end is refused and leaves the selection at 1.
    EXPECT_FALSE(tab.SelectItem(2));
    EXPECT_FALSE(tab.SelectItem(-1));
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_TRUE(tab.SelectItem(a));
    EXPECT_EQ(tab.GetCurSel(), 0);
}

TEST(Layout, ScrollingVerticalLayoutOffsetsChildrenAndClampsPosition)
{
    CVerticalLayoutUI root;
    root.EnableScrollBar(true, false);
    std::vector<CControlUI*> rows;
    for (int i = 0; i < 10; ++i) {
        auto* c = new CControlUI;
        c->SetFixedHeight(30);
        root.Add(c);
        rows.push_back(c);
    }
    root.SetPos(RECT{0, 0, 100, 100});
    ASSERT_TRUE(root.GetVerticalScrollBar()->IsVisible());
    // Ten rows of 30 need 300 pixels and 100 are in view, which leaves 200 to scroll.
    EXPECT_EQ(root.GetScrollRange().cy, 200);
    // The visible bar takes its width away from the rows.
    EXPECT_EQ(rows[0]->GetPos().right, 100 - root.GetVerticalScrollBar()->GetFixedWidth());
    root.SetScrollPos(SIZE{0, 45});
    EXPECT_EQ(rows[0]->GetPos().top, -45);
    // Row 2 sits at 60 unscrolled, and 60 - 45 = 15.
    EXPECT_EQ(rows[2]->GetPos().top, 15);
    root.SetScrollPos(SIZE{0, 5000});
    // Positions outside 0 to 200 are clamped to the nearer end rather than refused.
    EXPECT_EQ(root.GetScrollPos().cy, 200);
    root.SetScrollPos(SIZE{0, -10});
    EXPECT_EQ(root.GetScrollPos().cy, 0);
    root.EnableScrollBar(false, false);
    EXPECT_EQ(root.GetVerticalScrollBar(), nullptr);
}

TEST(Layout, ContainerRefusesAChildItAlreadyHolds)
{
    CHorizontalLayoutUI row;
    auto* first = new CLabelUI;
    auto* second = new CLabelUI;
    ASSERT_TRUE(row.Add(first));
    ASSERT_TRUE(row.Add(second));
    EXPECT_FALSE(row.Add(first));
    EXPECT_FALSE(row.AddAt(second, 0));
    // A container must not become its own child, since walking such a tree would not end.
    EXPECT_FALSE(row.Add(&row));
    EXPECT_EQ(row.GetCount(), 2);
    EXPECT_EQ(row.GetItemIndex(second), 1);
}
