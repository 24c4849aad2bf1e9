/*
 * Checks a text control that wraps its text and shows a scroll bar when the text does not fit,
 * using a real window with the control fixed at a height of 80. The fixture keeps a pointer to the
 * control, which the window owns. Tests change the text through Show, which also lays the window
 * out, and then read the scroll bar, range and position.
 */
#include "TestSkinWindow.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t kTextSkin[] = LR"(<Window size="300,200">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <CustomUI::Text name="show" height="80" textcolor="#FF000000" text="short" />
    <Control />
  </VerticalLayout>
</Window>)";

// Mixes Chinese, which can break between characters, with English, which breaks at spaces, so
// wrapping meets both.
std::wstring Paragraphs(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) text += L"这是一段很长的正文，用来检查自动换行和滚动。 Words wrap here too. ";
    return text;
}

class MultipleTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(300, 200));
        m_pText = m_window.Find<CustomUI::MultipleText>(L"show");
        // Find casts without checking the type, so this only proves that a control of that name
        // exists.
        ASSERT_NE(m_pText, nullptr);
    }

    void Show(const std::wstring& text)
    {
        m_pText->SetText(text.c_str());
        // Without a new layout the scroll bar would still reflect the previous text.
        m_window.Relayout();
    }

    bool ScrollBarShown() const
    {
        DuiLib::CScrollBarUI* pBar = m_pText->GetVerticalScrollBar();
        // A bar that was never created and one that is hidden both count as not shown.
        return pBar != nullptr && pBar->IsVisible();
    }

    TestSkinWindow m_window{kTextSkin};
    CustomUI::MultipleText* m_pText = nullptr;
};

TEST_F(MultipleTextTest, SkinTextAndClassReachTheControl)
{
    EXPECT_STREQ(m_pText->GetClass(), L"CustomUI::Text");
    EXPECT_EQ(m_pText->GetText(), DuiLib::CDuiString(L"short"));
    EXPECT_EQ(m_pText->GetTextControl()->GetTextColor(), 0xFF000000u);
}

TEST_F(MultipleTextTest, ScrollsOnlyWhenTheWrappedTextIsTallerThanTheControl)
{
    EXPECT_FALSE(ScrollBarShown());
    Show(Paragraphs(20));
    ASSERT_TRUE(ScrollBarShown());
    EXPECT_GT(m_pText->GetScrollRange().cy, 80);
    // Lines wrap inside the width left beside the scroll bar.
    EXPECT_LE(m_pText->GetTextControl()->GetPos().right, m_pText->GetVerticalScrollBar()->GetPos().left);

    const SIZE range = m_pText->GetScrollRange();
    // Goes to the very end first, so that the final check for 0 proves that a short text resets
    // the position.
    m_pText->SetScrollPos(SIZE{0, range.cy});
    m_window.Relayout();
    EXPECT_EQ(m_pText->GetScrollPos().cy, range.cy);

    Show(L"short again");
    EXPECT_FALSE(ScrollBarShown());
    EXPECT_EQ(m_pText->GetScrollPos().cy, 0);
}

TEST_F(MultipleTextTest, WheelOverTheTextScrollsIt)
{
    Show(Paragraphs(20));
    ASSERT_TRUE(ScrollBarShown());
    const RECT rc = m_pText->GetPos();
    const POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // The wheel message needs screen coordinates and the move message client ones, so both points
    // are kept.
    POINT screen = pt;
    ::ClientToScreen(m_window.GetHWND(), &screen);
    ::SendMessageW(m_window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(m_window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    TestDriver::PumpPending();
    EXPECT_GT(m_pText->GetScrollPos().cy, 0);
}

TEST_F(MultipleTextTest, MarkupIsShownAndMeasuredWithoutItsTags)
{
    m_pText->SetAttribute(L"showhtml", L"true");
    EXPECT_TRUE(m_pText->GetTextControl()->IsShowHtml());
    // Two short lines, split by {n}, fit into the height of 80. The thirty paragraphs below do
    // not.
    Show(L"{b}one{/b}{n}{c #FF0000}two{/c}");
    EXPECT_FALSE(ScrollBarShown());
    std::wstring many;
    for (int i = 0; i < 30; ++i) many += L"{p}line{/p}";
    Show(many);
    EXPECT_TRUE(ScrollBarShown());
}

// Huge and broken texts must lay out and paint in reasonable time, never hang or crash.
TEST_F(MultipleTextTest, SurvivesHugeAndBrokenTexts)
{
    m_pText->SetAttribute(L"showhtml", L"true");
    // The empty text must stay last, because the check after the loop expects no scroll bar.
    for (const std::wstring& text : {std::wstring(100000, L'x'), Paragraphs(200), std::wstring(L"{b}{c #12{f 99}"),
                                     std::wstring(5000, L'{'), std::wstring()}) {
        Show(text);
        TestDriver::Render(m_window.GetHWND());
    }
    EXPECT_FALSE(ScrollBarShown());
}

} // namespace
