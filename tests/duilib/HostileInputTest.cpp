/*
 * Feeds the skin builder and the painter broken, extreme and very large input, and checks that
 * they refuse it, clamp it or draw it in bounded time. Some tests call the builder alone and
 * compare the resulting tree; the others open a window on a skin, render it into an image and
 * probe its pixels. Files the tests write go into one folder shared by the process. A global test
 * environment removes that folder after the last test, so each test has to close what it opens
 * there.
 */
#include "SkinWindow.h"
#include "TempFolder.h"
#include <chrono>

using namespace DuiLib;

namespace {

std::wstring Nested(int depth)
{
    std::wstring xml = L"<Window>";
    // All openings come first and then as many closings, so the markup is well formed and only its
    // depth is unusual.
    for (int i = 0; i < depth; ++i) xml += L"<VerticalLayout>";
    for (int i = 0; i < depth; ++i) xml += L"</VerticalLayout>";
    return xml + L"</Window>";
}

// The files these tests write, in one folder per process (suites may run side by side).
::TempFolder& SuiteFolder()
{
    // Created on first use and then the same for every caller, so all tests of a process share one
    // folder.
    static ::TempFolder folder(L"quill-duilib-test");
    return folder;
}

// With the trailing separator, as a resource path.
std::wstring SkinFolder()
{
    return SuiteFolder().Path() + L"\\";
}

// Removes the folder when the suite ends; a file of it still open fails the run.
class SuiteFolderRemoval : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The resource path is global to the process, so it is cleared before the folder it names
        // disappears.
        CPaintManagerUI::SetResourcePath(L"");
        EXPECT_TRUE(::TempFolder::Remove(SuiteFolder().Path())) << "the suite's temporary folder was left behind";
    }
};

::testing::Environment* const g_removal = ::testing::AddGlobalTestEnvironment(new SuiteFolderRemoval);

} // namespace

TEST(HostileSkin, BuilderAnswersNullOrSkipsWhatItCannotUse)
{
    CPaintManagerUI::SetResourcePath(SkinFolder().c_str());
    // A null firstClass means that Create must fail and leave a message; otherwise it names the
    // class of the returned root. File names and markup go through the same argument.
    struct { const char* what; std::wstring xml; LPCTSTR firstClass; } cases[] = {
        {"unclosed element", L"<Window><VerticalLayout>", nullptr},
        {"lone bracket", L"<", nullptr},
        {"garbage after a bracket", L"<\x01\x02>&&&", nullptr},
        {"empty text", L"", nullptr},
        {"missing file", L"no-such-skin.xml", nullptr},
        {"absolute missing file", L"C:\\no\\such\\skin.xml", nullptr},
        {"window without controls", L"<Window size=\"10,10\"/>", nullptr},
        {"unknown tag skipped with its children", L"<Window><Gizmo><Label/></Gizmo></Window>", nullptr},
        {"unknown tag skipped, next one built", L"<Window><Gizmo/><Label name=\"x\"/></Window>", L"LabelUI"},
        {"children of a non-container dropped", L"<Window><Label><Button/></Label></Window>", L"LabelUI"},
        {"root without Window element", L"<HorizontalLayout><Button/></HorizontalLayout>", L"HorizontalLayoutUI"},
        {"unknown attributes ignored", L"<Window><Button zork=\"1\" width=\"-7\" height=\"99999999999\"/></Window>", L"ButtonUI"},
        {"deep nesting", Nested(20000), L"VerticalLayoutUI"},
    };
    for (auto& tc : cases) {
        CDialogBuilder builder;
        // Each tree is destroyed at the end of its iteration, so the case of 20000 levels tests
        // tearing down as well as building.
        std::unique_ptr<CControlUI> root(builder.Create(tc.xml.c_str()));
        if (!tc.firstClass) {
            EXPECT_EQ(root, nullptr) << tc.what;
            EXPECT_FALSE(builder.GetLastErrorMessage().IsEmpty()) << tc.what;
        } else {
            // The message is wide and the test output narrow, so it is copied character by
            // character, which is enough for plain ASCII.
            ASSERT_NE(root, nullptr) << tc.what << ": " << std::string(builder.GetLastErrorMessage().GetData(), builder.GetLastErrorMessage().GetData() + builder.GetLastErrorMessage().GetLength());
            EXPECT_STREQ(root->GetClass(), tc.firstClass) << tc.what;
        }
    }
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> label(builder.Create(L"<Window><Label><Button/></Label></Window>"));
    std::unique_ptr<CControlUI> button(builder.Create(L"<Window><Button width=\"-7\" height=\"99999999999\"/></Window>"));
    ASSERT_NE(button, nullptr);
    // Out-of-range sizes are clamped rather than dropped: -7 becomes 0, and 99999999999, too large
    // for 32 bits, ends at the upper limit of 100000.
    EXPECT_EQ(button->GetFixedWidth(), 0);
    EXPECT_EQ(button->GetFixedHeight(), 100000);
}

TEST(HostileSkin, SkinFileIsReadAsUtf8RelativeToTheResourcePath)
{
    std::wstring folder = SkinFolder();
    // The text is spelled as bytes so that it does not depend on the encoding of this source; the
    // six bytes have to come back as two characters.
    std::string utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Label name=\"t\" text=\"\xE4\xBF\xA1\xE6\x81\xAF\"/></Window>";
    Handles::unique_file file(::CreateFileW((folder + L"utf8.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr));
    // The file was opened without sharing, so the builder could not read it while this handle is
    // open.
    file.Reset();
    CPaintManagerUI::SetResourcePath(folder.c_str());
    // The same file is asked for by its bare name, which needs the resource path, and by its full
    // path, which must not get that path put in front.
    for (std::wstring name : {std::wstring(L"utf8.xml"), folder + L"utf8.xml"}) {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(builder.Create(name.c_str()));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetText(), L"信息");
    }
    ::DeleteFileW((folder + L"utf8.xml").c_str());
}

TEST_F(SkinWindowTest, AbsurdValuesMissingImagesAndFontsNeverCrash)
{
    SkinWindow& w = OpenSkin(LR"(<Window size="-300,-200" caption="0,0,0,-5" sizebox="-1,-1,-1,-1" mininfo="-1,99999999">
      <Font id="0" name="" size="-12"/>
      <Font name="No Such Font Anywhere" size="99999" bold="maybe"/>
      <VerticalLayout childpadding="99999999" inset="-100000,-5,1000000,3">
        <Label name="img" height="30" bkimage="missing.png"/>
        <Label name="img2" height="30" bkimage="file='' dest='-5,-5,99999,99999' corner='-1,-1,-1,-1'"/>
        <Label name="font" height="30" font="99" text="font 99 is the default"/>
        <Button name="b" width="99999999" height="-1" padding="-100000,-100000,-100000,-100000" normalimage="file='x.png' source='9,9,-9,-9'"/>
        <Label name="brokenmarkup" height="20" showhtml="true" text="{b}{c #zz}{f 999}{x -99999}{y 999999}{/b}{/b}{/b}{a}{/a}{u"/>
        <Progress name="p" value="99999" min="50" max="10"/>
      </VerticalLayout>
    </Window>)");
    // Every value above passes through layout and drawing here; reaching the next line with an
    // image is the main result.
    EXPECT_FALSE(TestDriver::Render(w.GetHWND()).IsEmpty());
    EXPECT_EQ(w.Manager().GetImage(L"missing.png"), nullptr);
    auto* p = static_cast<CProgressUI*>(w.Find(L"p"));
    // The skin gives a minimum of 50 above a maximum of 10 and a value beyond both. Only the order
    // minimum, value, maximum is required, not particular numbers.
    EXPECT_LE(p->GetMinValue(), p->GetValue());
    EXPECT_LE(p->GetValue(), p->GetMaxValue());
    EXPECT_NE(w.Manager().GetFont(99), nullptr);
    // An id that no Font element declares gives the same default font as -1, so callers get a
    // usable font either way.
    EXPECT_EQ(w.Manager().GetFont(99), w.Manager().GetFont(-1));
    EXPECT_TRUE(TestDriver::Click(w.Find(L"font")));
}

TEST_F(SkinWindowTest, TextsOfAHundredThousandCharactersDrawInReasonableTime)
{
    // Wrapped markup used to measure the whole rest of the text for every line (seconds here).
    std::wstring longText(100000, L'W');
    // A space at every fiftieth index gives the wrapped controls places to break the line.
    for (size_t i = 50; i < longText.size(); i += 50) longText[i] = L' ';
    std::wstring markup;
    // Each round adds nine characters, so 45000 characters of markup stand in front of the long
    // text.
    for (int i = 0; i < 5000; ++i) markup += L"{b}x{/b} ";
    SkinWindow& w = OpenSkin(LR"(<Window size="400,300"><VerticalLayout bkcolor="#FFFFFFFF">
        <Label name="plain" height="30"/><Label name="html" height="30" showhtml="true"/>
        <Text name="wrapped" height="100"/><Text name="wrappedhtml" height="100" showhtml="true"/></VerticalLayout></Window>)");
    for (LPCTSTR name : {L"plain", L"wrapped"}) w.Find(name)->SetText(longText.c_str());
    for (LPCTSTR name : {L"html", L"wrappedhtml"}) w.Find(name)->SetText((markup + longText).c_str());
    // Started after the texts are set, so only layout and drawing count against the limit.
    auto start = std::chrono::steady_clock::now();
    TestDriver::CRenderedImage img = TestDriver::Render(w.GetHWND());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 3.0);
    // A control that gave up and drew nothing would pass the time limit, so each one must also
    // show dark pixels.
    for (LPCTSTR name : {L"plain", L"html", L"wrapped", L"wrappedhtml"})
        EXPECT_GT(img.CountDark(w.Find(name)->GetPos()), 50) << name << " drew nothing";
}

TEST_F(SkinWindowTest, ALongSingleLineOfMixedScriptsDrawsOnlyWhatShows)
{
    // A single line with one right-to-left letter in forty thousand characters used to be drawn
    // whole, clipped: Wine reorders such a line in seconds.
    std::wstring text = L"\x06A1";
    while (text.size() < 40000) text += L"\x6587" L"99}";
    SkinWindow& w = OpenSkin(LR"(<Window size="400,100"><VerticalLayout bkcolor="#FFFFFFFF">
        <Label name="left" height="30" showhtml="true"/><Label name="right" height="30" showhtml="true" align="right"/>
        </VerticalLayout></Window>)", 400, 100);
    // The text has one leading letter and 10000 groups of four, 40001 characters in all. Each
    // group is written as two literals because the digits would otherwise be read as part of the
    // hex escape.
    for (LPCTSTR name : {L"left", L"right"}) w.Find(name)->SetText(text.c_str());
    auto start = std::chrono::steady_clock::now();
    TestDriver::CRenderedImage img = TestDriver::Render(w.GetHWND());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    // Both alignments are checked, so cutting the line to its visible part must not leave either
    // label blank.
    for (LPCTSTR name : {L"left", L"right"}) EXPECT_GT(img.CountDark(w.Find(name)->GetPos()), 50) << name << " drew nothing";
}

TEST_F(SkinWindowTest, ImagesDrawWithDestSourceAndCorners)
{
    // A 20x20 picture: red left half, blue right half.
    std::vector<DWORD> px(400);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) px[y * 20 + x] = x < 10 ? 0xFFFF0000 : 0xFF0000FF;
    std::wstring path = SkinFolder() + L"halves.png";
    ASSERT_TRUE(TestDriver::CRenderedImage(20, 20, px).SavePng(path.c_str()));
    // The second control places the whole picture at x 5 to 25 of its own box, and the third cuts
    // out the right half and stretches it to 20 wide.
    std::wstring skin = L"<Window size=\"200,100\"><VerticalLayout bkcolor=\"#FFFFFFFF\">"
                        L"<Control name=\"whole\" height=\"20\" width=\"40\" bkimage=\"" + path + L"\"/>"
                        L"<Control name=\"dest\" height=\"20\" bkimage=\"file='" + path + L"' dest='5,0,25,20'\"/>"
                        L"<Control name=\"source\" height=\"20\" bkimage=\"file='" + path + L"' source='10,0,20,20' dest='0,0,20,20'\"/>"
                        L"<Control name=\"missing\" height=\"20\" bkimage=\"nothere.png\"/>"
                        L"</VerticalLayout></Window>";
    SkinWindow& w = OpenSkin(skin, 200, 100);
    TestDriver::CRenderedImage img = TestDriver::Render(w.GetHWND());
    // Positions count from the control's top left corner. For "dest" the colours meet at x=15, so
    // 7 is red, 22 is blue and 40 lies outside the picture.
    struct { LPCTSTR name; int x; int y; DWORD rgb; } probes[] = {
        {L"whole", 2, 10, 0xFF0000},   // stretched to 40 wide: red to x=20
        {L"whole", 38, 10, 0x0000FF},
        {L"dest", 2, 10, 0xFFFFFF},    // left of dest stays background
        {L"dest", 7, 10, 0xFF0000},
        {L"dest", 22, 10, 0x0000FF},
        {L"dest", 40, 10, 0xFFFFFF},
        {L"source", 3, 10, 0x0000FF},  // only the blue half
        {L"missing", 10, 10, 0xFFFFFF},
    };
    for (auto& pr : probes) {
        RECT rc = w.Find(pr.name)->GetPos();
        EXPECT_EQ(img.At(rc.left + pr.x, rc.top + pr.y), pr.rgb) << pr.name << " at " << pr.x;
    }
    const TImageInfo* info = w.Manager().GetImage(path.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nX, 20);
    EXPECT_EQ(info->nY, 20);
    // The same pointer, not just equal sizes, shows that the second request did not load the
    // picture again.
    EXPECT_EQ(w.Manager().GetImage(path.c_str()), info) << "cached by file";
    ::DeleteFileW(path.c_str());
}
