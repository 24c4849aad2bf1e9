/*
 * Tests option buttons and tab pages in one skin. Clicks and direct calls change the selection,
 * and the tests compare the control states with the notifications that the window recorded.
 * Further checks make sure that a group stays within its window, copes with a removed member, and
 * that the tab layout keeps a valid selection as pages disappear.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// Three options share a group and one stands alone, which gives both behaviours in a single
// window. The header is 30 high, so the pages fill 30 to 200.
const wchar_t kSkin[] = LR"(<Window size="300,200">
  <VerticalLayout>
    <HorizontalLayout name="header" height="30">
      <Option name="o1" group="g" selected="true"/>
      <Option name="o2" group="g"/>
      <Option name="o3" group="g"/>
      <Option name="solo"/>
    </HorizontalLayout>
    <TabLayout name="pages">
      <Control name="p0"/>
      <Control name="p1"/>
      <Control name="p2"/>
    </TabLayout>
  </VerticalLayout>
</Window>)";

// The cast is unchecked and Find's result is used as it comes, so the name must belong to an
// option in the skin.
COptionUI* Option(SkinWindow& w, LPCTSTR name) { return static_cast<COptionUI*>(w.Find(name)); }

} // namespace

TEST_F(SkinWindowTest, OptionsOfAGroupAreExclusive)
{
    SkinWindow& w = OpenSkin(kSkin);
    // The steps build on one another: each starts from the selection the previous one left,
    // beginning with o1.
    struct { LPCTSTR click; bool s1, s2, s3; } steps[] = {
        {L"o2", false, true, false},
        {L"o3", false, false, true},
        {L"o3", false, false, true}, // clicking the selected one keeps it
        {L"o1", true, false, false},
    };
    for (auto& st : steps) {
        // Cleared for each step so that front() is the first notification of this click.
        w.notifications.clear();
        ASSERT_TRUE(TestDriver::Click(w.Find(st.click)));
        EXPECT_EQ(Option(w, L"o1")->IsSelected(), st.s1) << st.click;
        EXPECT_EQ(Option(w, L"o2")->IsSelected(), st.s2) << st.click;
        EXPECT_EQ(Option(w, L"o3")->IsSelected(), st.s3) << st.click;
        ASSERT_FALSE(w.notifications.empty());
        EXPECT_EQ(w.notifications.front(), std::wstring(L"click:") + st.click) << "click comes before selectchanged";
    }
    // Without a group an option toggles; Selected(..., false) sends nothing.
    ASSERT_TRUE(TestDriver::Click(w.Find(L"solo")));
    EXPECT_TRUE(Option(w, L"solo")->IsSelected());
    EXPECT_TRUE(w.Saw(L"selectchanged:solo"));
    ASSERT_TRUE(TestDriver::Click(w.Find(L"solo")));
    EXPECT_FALSE(Option(w, L"solo")->IsSelected());
    w.notifications.clear();
    // The second argument silences the notification only: o1, selected by the last step, is still
    // cleared.
    Option(w, L"o2")->Selected(true, false);
    EXPECT_TRUE(w.notifications.empty());
    EXPECT_FALSE(Option(w, L"o1")->IsSelected());
    Option(w, L"o3")->Selected(true);
    EXPECT_TRUE(w.Saw(L"selectchanged:o3"));
    EXPECT_TRUE(w.Saw(L"selectchanged:o2")) << "the option that lost the selection reports it too";
}

TEST_F(SkinWindowTest, GroupsDoNotReachIntoOtherWindowsOrRemovedOptions)
{
    SkinWindow& w = OpenSkin(kSkin);
    SkinWindow other(kSkin);
    ASSERT_NE(other.Open(), nullptr);
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return other.SawType(L"windowinit"); }));
    Option(w, L"o2")->Selected(true);
    // The other window uses the same group name, yet its own selection stays.
    EXPECT_TRUE(Option(other, L"o1")->IsSelected());

    auto* header = static_cast<CContainerUI*>(w.Find(L"header"));
    COptionUI* removed = Option(w, L"o3");
    header->Remove(removed);
    TestDriver::PumpPending(); // destroyed now
    // Selecting o1 makes the group visit its members again; o3 must have left it, because that
    // control no longer exists.
    Option(w, L"o1")->Selected(true);
    EXPECT_FALSE(Option(w, L"o2")->IsSelected());
    ::DestroyWindow(other.GetHWND());
}

TEST_F(SkinWindowTest, TabSelectionNotifiesWithNewAndOldIndex)
{
    SkinWindow& w = OpenSkin(kSkin);
    auto* pages = static_cast<CTabLayoutUI*>(w.Find(L"pages"));
    EXPECT_STREQ(pages->GetClass(), L"TabLayoutUI");
    EXPECT_EQ(pages->GetCurSel(), 0);
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == L"tabselect") seen.emplace_back(msg.wParam, msg.lParam);
    };
    EXPECT_TRUE(pages->SelectItem(2));
    EXPECT_TRUE(pages->SelectItem(1, false));
    EXPECT_TRUE(pages->SelectItem(1));
    EXPECT_TRUE(pages->SelectItem(w.Find(L"p0")));
    EXPECT_FALSE(pages->SelectItem(w.Find(L"o1")));
    // Going from 0 to 2 reports {2, 0}. The silent move to 1 reports nothing, nor does selecting 1
    // again, although both return true. Going to p0 reports {0, 1}, so the silent move did update
    // the old index. o1 is not a page and is refused.
    EXPECT_EQ(seen, (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}, {0, 1}}));
    TestDriver::PumpPending();
    EXPECT_TRUE(w.Find(L"p0")->IsVisible());
    EXPECT_FALSE(w.Find(L"p1")->IsVisible());
    EXPECT_EQ(w.Find(L"p0")->GetPos().top, 30);
    EXPECT_EQ(w.Find(L"p0")->GetPos().bottom, 200);

    // Removing the selected page selects a neighbour; removing all leaves no selection.
    pages->Remove(w.Find(L"p0"));
    // The former p1 has moved up to index 0 and is now the selected, visible page.
    EXPECT_EQ(pages->GetCurSel(), 0);
    EXPECT_TRUE(pages->GetItemAt(0)->IsVisible());
    pages->RemoveAll();
    EXPECT_EQ(pages->GetCurSel(), -1);
    EXPECT_EQ(pages->GetCount(), 0);
}
