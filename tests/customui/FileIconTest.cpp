#include "TestSkinWindow.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t kIconSkin[] = LR"(<Window size="300,60">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <CustomUI::FileIcon name="file" height="48" textcolor="#FF000000" showhtml="true" />
  </VerticalLayout>
</Window>)";

class FileIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(300, 60));
        m_pIcon = m_window.Find<CustomUI::FileIcon>(L"file");
        ASSERT_NE(m_pIcon, nullptr);
    }

    // Non-white pixels (0xRRGGBB) in the 32-pixel square where the icon is drawn.
    int IconPixels()
    {
        const RECT rc = m_pIcon->GetPos();
        const int top = rc.top + (rc.bottom - rc.top - 32) / 2;
        return TestDriver::Render(m_window.GetHWND()).CountNot(RECT{rc.left, top, rc.left + 32, top + 32}, RGB(255, 255, 255));
    }

    TestSkinWindow m_window{kIconSkin};
    CustomUI::FileIcon* m_pIcon = nullptr;
};

TEST_F(FileIconTest, IsFoundByItsSkinClass)
{
    EXPECT_STREQ(m_pIcon->GetClass(), L"CustomUI::FileIcon");
}

TEST_F(FileIconTest, ShowsTheSystemIconOfTheNamesType)
{
    EXPECT_EQ(IconPixels(), 0);
    // The file does not exist: the icon comes from the name alone.
    EXPECT_TRUE(m_pIcon->SetFileInfo(L"a.txt", false));
    EXPECT_NE(m_pIcon->GetIcon(), nullptr);
    EXPECT_GT(IconPixels(), 20);
    EXPECT_TRUE(m_pIcon->SetFileInfo(L"reports", true));
    EXPECT_NE(m_pIcon->GetIcon(), nullptr);
}

TEST_F(FileIconTest, TextIsDrawnRightOfTheIcon)
{
    ASSERT_TRUE(m_pIcon->SetFileInfo(L"a.txt", false));
    m_pIcon->SetText(L"{b}WWWWWWWW{/b}");
    const RECT rc = m_pIcon->GetPos();
    const TestDriver::CRenderedImage image = TestDriver::Render(m_window.GetHWND());
    EXPECT_GT(image.CountDark(RECT{rc.left + 40, rc.top, rc.right, rc.bottom}), 20);
    // Nothing dark between the icon and the text's start.
    EXPECT_EQ(image.CountDark(RECT{rc.left + 33, rc.top, rc.left + 39, rc.bottom}), 0);
}

// Names the shell cannot type must clear the icon or give one, never crash or keep a stale one.
TEST_F(FileIconTest, SurvivesEmptyAndHostileNames)
{
    ASSERT_TRUE(m_pIcon->SetFileInfo(L"a.txt", false));
    EXPECT_FALSE(m_pIcon->SetFileInfo(L"", false));
    EXPECT_EQ(m_pIcon->GetIcon(), nullptr);
    EXPECT_EQ(IconPixels(), 0);
    EXPECT_FALSE(m_pIcon->SetFileInfo(nullptr, false));
    const std::wstring hostile[] = {L"con", L"a.", L"..\\..\\x.exe", L"\\\\?\\c:\\x.txt", std::wstring(5000, L'a') + L".txt",
                                    L"no-extension", L"名称.docx"};
    for (const std::wstring& name : hostile) {
        m_pIcon->SetFileInfo(name.c_str(), false);
        TestDriver::Render(m_window.GetHWND());
    }
    EXPECT_EQ(m_pIcon->GetFileName(), DuiLib::CDuiString(L"名称.docx"));
}

} // namespace
