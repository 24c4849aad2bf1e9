/*
 * Checks text markup by its visible result: the skin is rendered to an image and the pixels inside
 * each label are counted. Labels that differ in markup are compared with a plain one, so the tests
 * need no stored reference picture. A second test covers links, which must be found by clicking
 * where the text was drawn.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

// The plain, under and bold labels share text, font, colour and height, so a difference in their
// ink comes from the markup alone.
const wchar_t kSkin[] = LR"(<Window size="400,300">
  <Font id="0" name="Tahoma" size="20"/>
  <Font id="1" name="Tahoma" size="40"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Label name="plain" height="40" font="0" text="Link text" textcolor="#FF000000"/>
    <Label name="under" height="40" font="0" showhtml="true" text="{u}Link text{/u}" textcolor="#FF000000"/>
    <Label name="red" height="40" font="0" showhtml="true" text="{c #FF0000}Link text{/c}"/>
    <Label name="bold" height="40" font="0" showhtml="true" text="{b}Link text{/b}" textcolor="#FF000000"/>
    <Label name="big" height="60" font="0" showhtml="true" text="{f 1}Link{/f}" textcolor="#FF000000"/>
    <Text name="lines" height="80" font="0" showhtml="true" text="top{n}bottom" textcolor="#FF000000"/>
  </VerticalLayout>
</Window>)";

struct Ink {
    int total = 0;
    int widestRow = 0; // most dark pixels in one row
    // Both stay at -1 when the area holds no dark pixel; otherwise they are image coordinates, not
    // offsets into the area.
    int firstRow = -1, lastRow = -1;
    int red = 0;
};

// Scans the area one pixel row at a time, with right and bottom excluded. Red is tested apart from
// darkness: the channel in bits 16 to 23 must exceed 200 and the two lower ones stay under 80,
// which shuts out both black and white.
Ink Measure(const TestDriver::CRenderedImage& img, const RECT& rc)
{
    Ink ink;
    for (int y = rc.top; y < rc.bottom; ++y) {
        int row = img.CountDark(RECT{rc.left, y, rc.right, y + 1});
        ink.total += row;
        ink.widestRow = std::max(ink.widestRow, row);
        if (row > 0) {
            if (ink.firstRow < 0) ink.firstRow = y;
            ink.lastRow = y;
        }
        for (int x = rc.left; x < rc.right; ++x) {
            DWORD c = img.At(x, y);
            if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80) ++ink.red;
        }
    }
    return ink;
}

} // namespace

TEST_F(SkinWindowTest, MarkupChangesWhatIsDrawn)
{
    SkinWindow& w = OpenSkin(kSkin, 400, 300);
    TestDriver::CRenderedImage img = TestDriver::Render(w.GetHWND());
    ASSERT_FALSE(img.IsEmpty());
    // Setting the variable to an existing directory keeps the picture for inspection; unset,
    // nothing is written.
    if (const char* dir = getenv("QUILL_SHOTS")) img.SavePng((std::wstring(dir, dir + strlen(dir)) + L"\\markup.png").c_str());
    auto ink = [&](LPCTSTR name) { return Measure(img, w.Find(name)->GetPos()); };
    Ink plain = ink(L"plain"), under = ink(L"under"), red = ink(L"red"), bold = ink(L"bold"), big = ink(L"big");
    ASSERT_GT(plain.total, 20) << "nothing drawn at all";
    // An underline is one long dark row that plain glyphs never have.
    EXPECT_GT(under.widestRow, plain.widestRow + 15);
    EXPECT_GT(under.total, plain.total);
    EXPECT_GT(red.red, 20);
    EXPECT_EQ(plain.red, 0);
    EXPECT_GT(bold.total, plain.total);
    EXPECT_GT(big.lastRow - big.firstRow, plain.lastRow - plain.firstRow + 8) << "{f 1} did not switch to the larger font";
    // {n} breaks the line: ink in two separate bands.
    RECT lines = w.Find(L"lines")->GetPos();
    // Counts rows without ink between the first and last inked row, so the blank margins above and
    // below the text do not count.
    int midGap = 0;
    Ink l = Measure(img, lines);
    for (int y = l.firstRow; y <= l.lastRow; ++y)
        if (img.CountDark(RECT{lines.left, y, lines.right, y + 1}) == 0) ++midGap;
    EXPECT_GT(midGap, 0) << "both words on one line";
}

TEST_F(SkinWindowTest, LinksInTextAreReportedWhenClicked)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="300,100"><VerticalLayout>
        <Text name="t" showhtml="true" text="see {a http://x}here{/a} now" height="40"/></VerticalLayout></Window>)");
    auto* t = static_cast<CTextUI*>(w.Find(L"t"));
    TestDriver::Render(w.GetHWND());
    ASSERT_EQ(t->GetLinkCount(), 1);
    EXPECT_EQ(t->GetLinkContent(0), L"http://x");
    // An index beyond the last link yields an empty string.
    EXPECT_EQ(t->GetLinkContent(5), L"");
    // Left edge is plain text: no link; a click further right finds it.
    RECT rc = t->GetPos();
    TestDriver::ClickAt(w.GetHWND(), POINT{rc.left + 2, (rc.top + rc.bottom) / 2});
    EXPECT_FALSE(w.SawType(L"link"));
    // The link's place depends on the font, so the clicks walk right in steps of 4 pixels until
    // one reports it.
    for (int x = rc.left; x < rc.right && !w.SawType(L"link"); x += 4) TestDriver::ClickAt(w.GetHWND(), POINT{x, rc.top + 10});
    EXPECT_TRUE(w.Saw(L"link:t"));
}
