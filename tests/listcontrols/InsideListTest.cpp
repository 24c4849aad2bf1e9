/*
 * Checks which attributes InsideList hands to its header and which it keeps. The first tests set
 * attributes on a bare list; the last opens a skin in a window, because positions of columns and
 * cells exist only after layout.
 */
#include "TestSkinWindow.h"
#include "window/InsideList.h"
#include <gtest/gtest.h>

namespace {

struct HeaderCase {
    const wchar_t* pstrAttribute;
    bool bReachesHeader;
};

class InsideListTest : public ::testing::TestWithParam<HeaderCase> {};

// Only the exact name "header" styles the header; any other spelling is the list's own.
TEST_P(InsideListTest, HeaderAttributeIsCaseSensitive)
{
    InsideList list;
    // The value is itself a list of attributes, each to be set on the header.
    list.SetAttribute(GetParam().pstrAttribute, L"height=\"40\" bkcolor=\"#FF112233\"");
    DuiLib::CListHeaderUI* pHeader = list.GetHeader();
    ASSERT_NE(pHeader, nullptr);
    if (GetParam().bReachesHeader) {
        EXPECT_EQ(pHeader->GetFixedHeight(), 40);
        EXPECT_EQ(pHeader->GetBkColor(), 0xFF112233u);
    } else {
        // With the name misspelt both values must stay at their defaults, on the header and on the
        // list.
        EXPECT_EQ(pHeader->GetFixedHeight(), 0);
        EXPECT_EQ(pHeader->GetBkColor(), 0u);
    }
    EXPECT_TRUE(pHeader->IsVisible());
    // The value was applied to the header, never to the list itself.
    EXPECT_EQ(list.GetFixedHeight(), 0);
    EXPECT_EQ(list.GetBkColor(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, InsideListTest, ::testing::Values(
    HeaderCase{L"header", true}, HeaderCase{L"Header", false}, HeaderCase{L"HEADER", false}));

TEST(InsideList, OtherAttributesAndItemsAreTheListsOwn)
{
    InsideList list;
    list.SetAttribute(L"bkcolor", L"#FF445566");
    list.SetAttribute(L"itemselectedbkcolor", L"#FF0000FF");
    EXPECT_EQ(list.GetBkColor(), 0xFF445566u);
    EXPECT_EQ(list.GetListInfo()->dwSelectedBkColor, 0xFF0000FFu);
    // A null value, an unclosed quote and a null name have no result to compare; the calls only
    // have to return.
    list.SetAttribute(L"header", nullptr);
    list.SetAttribute(L"header", L"height=\"40");
    list.SetAttribute(nullptr, L"x");
}

TEST(InsideList, SkinStylesTheHeaderAndItsColumnsReachTheRows)
{
    // The inner quotes are written as &quot; because the header value sits inside a quoted XML
    // attribute.
    TestSkinWindow window(LR"(<Window size="400,200"><VerticalLayout>
      <InsideList name="list" header="height=&quot;34&quot; bkcolor=&quot;#FFF4F7FB&quot;">
        <ListHeaderItem name="h0" text="a" width="120" />
        <ListHeaderItem name="h1" text="b" />
        <CustomUI::ListHorizontalElement height="30"><Label name="c0" /><Label name="c1" /></CustomUI::ListHorizontalElement>
      </InsideList></VerticalLayout></Window>)");
    ASSERT_TRUE(window.Open(400, 200));
    auto* pList = window.Find<InsideList>(L"list");
    ASSERT_NE(pList, nullptr);
    EXPECT_STREQ(pList->GetClass(), L"ListUI");
    EXPECT_EQ(pList->GetHeader()->GetPos().bottom - pList->GetHeader()->GetPos().top, 34);
    // The two header items become columns and do not count as rows.
    EXPECT_EQ(pList->GetCount(), 1);
    // Cells take their edges from the columns, so c0 ends where h0 ends and c1 begins where h1
    // begins.
    EXPECT_EQ(window.Find(L"c0")->GetPos().right, window.Find(L"h0")->GetPos().right);
    EXPECT_EQ(window.Find(L"c1")->GetPos().left, window.Find(L"h1")->GetPos().left);
}

} // namespace
