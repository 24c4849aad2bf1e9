// The activity window and its modal windows as a screen reader and a keyboard user meet them:
// through the system's oleacc on the real Quillbox.dll and the reference channel over a copy
// of the sample store, acting only with default actions or with keys posted to the windows'
// queues, never with the mouse.
#include "../downloads/PageDriver.h"
#include "../forms/FormDriver.h"
#include "OpenRecording.h"
#include "ScreenReader.h"

using namespace PageDriver;
using ScreenReader::Node;
using ScreenReader::Tree;

namespace {

const wchar_t kPatch[] = L"汇算清缴补丁说明";

void Key(HWND window, UINT vk)
{
    ::PostMessageW(window, WM_KEYDOWN, vk, 1);
    ::PostMessageW(window, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
}

// Tab until the reader hears the name as the focus; the focus moves only with the key.
bool TabTo(HWND window, const std::wstring& name, int nLimit = 80)
{
    for (int i = 0; i < nLimit; ++i) {
        if (ScreenReader::FocusedName(window) == name) return true;
        Key(window, VK_TAB);
        TestDriver::PumpPending();
    }
    return ScreenReader::FocusedName(window) == name;
}

using ScreenReader::DoDefault;

// The reader presses a button of a modal window found by its name, from inside its loop.
TestDriver::WindowAction PressByReader(const std::wstring& name)
{
    return [name](HWND window) {
        Tree tree(window);
        EXPECT_EQ(DoDefault(tree.Find(ROLE_SYSTEM_PUSHBUTTON, name)), S_OK) << TestUtil::Utf8(name);
    };
}

bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

class AccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_plugin = new Plugin;
        ASSERT_TRUE(s_plugin->Load(TestUtil::ExeFolder()));
    }
    static void TearDownTestSuite() { delete s_plugin; }

    void SetUp() override
    {
        ASSERT_TRUE(m_apartment.Usable());
        ASSERT_FALSE(TestUtil::CopySampleStore(m_temp.Path()));
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", m_temp.Path().c_str());
    }
    void TearDown() override
    {
        s_plugin->CloseAll();
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
    }

    HWND Show(const wchar_t* id)
    {
        HWND window = s_plugin->Show(id);
        EXPECT_NE(window, nullptr);
        return window;
    }
    fs::path Local(const wchar_t* folder, const wchar_t* name) const { return fs::path(m_temp.Path()) / L"local" / folder / name; }

    // Waits until the window's tree shows a cell or link with this name.
    static bool WaitForObject(HWND window, long role, const std::wstring& name)
    {
        return TestDriver::PumpUntil([&] { return Tree(window).Find(role, name) != nullptr; }, 10000);
    }

    Handles::com_apartment m_apartment;
    TempFolder m_temp{L"quill-access"};
    static Plugin* s_plugin;
};

Plugin* AccessibilityTest::s_plugin = nullptr;

} // namespace

TEST_F(AccessibilityTest, TheDetailWindowReadsAsItShows)
{
    HWND window = Show(L"1001");
    Tree tree(window);
    ASSERT_EQ(tree.Result(), S_OK);
    ASSERT_GT(tree.Nodes().size(), 20u) << "more than the client object";

    // Title and validity line, word for word as painted.
    for (const wchar_t* name : {L"actTitle", L"state", L"datetime"}) {
        std::wstring shown = TestDriver::FindControl(window, name)->GetText().GetData();
        ASSERT_FALSE(shown.empty()) << TestUtil::Utf8(name);
        EXPECT_NE(tree.Find(ROLE_SYSTEM_STATICTEXT, shown), nullptr) << TestUtil::Utf8(shown);
    }
    EXPECT_NE(tree.Find(ROLE_SYSTEM_STATICTEXT, L"有效期："), nullptr);
    EXPECT_NE(tree.Find(ROLE_SYSTEM_PUSHBUTTON, L"关闭"), nullptr) << "an image button is named by its tooltip";

    // The page tabs, the first one chosen.
    std::vector<const Node*> lists = tree.All(ROLE_SYSTEM_PAGETABLIST);
    ASSERT_EQ(lists.size(), 1u);
    std::vector<const Node*> tabs = tree.All(ROLE_SYSTEM_PAGETAB, lists[0]);
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[0]->strName, L"税务补丁");
    EXPECT_TRUE(tabs[0]->nState & STATE_SYSTEM_SELECTED);
    EXPECT_FALSE(tabs[1]->nState & STATE_SYSTEM_SELECTED);
    EXPECT_NE(tree.Find(ROLE_SYSTEM_PAGETAB, L"反馈信息"), nullptr);

    // The tax-patch table: column titles, one row per file with its cells, and links that say
    // what they act on.
    std::vector<const Node*> tables = tree.All(ROLE_SYSTEM_TABLE);
    ASSERT_FALSE(tables.empty());
    std::wstring headers;
    for (const Node* h : tree.All(ROLE_SYSTEM_COLUMNHEADER, tables[0])) headers += h->strName + L"|";
    EXPECT_EQ(headers, L"文件名称|下载状态|说明|操作|");
    std::vector<const Node*> rows = tree.All(ROLE_SYSTEM_ROW, tables[0]);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->strName, kPatch);
    std::wstring cells;
    for (const Node* c : tree.All(ROLE_SYSTEM_CELL, rows[0]))
        if (!c->strName.empty()) cells += c->strName + L"|";
    EXPECT_TRUE(StartsWith(cells, std::wstring(kPatch) + L"|未下载|")) << TestUtil::Utf8(cells);
    std::vector<std::wstring> links;
    for (const Node* link : tree.All(ROLE_SYSTEM_LINK, tables[0])) {
        links.push_back(link->strName);
        EXPECT_TRUE(link->nState & STATE_SYSTEM_FOCUSABLE);
    }
    const std::vector<std::wstring> expected = {L"下载 汇算清缴补丁说明", L"打开 申报客户端升级说明",
                                                L"打开 税收优惠政策汇编", L"下载 申报客户端补丁（程序）"};
    EXPECT_EQ(links, expected);

    // Where a link is, and that the point inside it finds it again.
    const Node* link = tree.Find(ROLE_SYSTEM_LINK, expected[0]);
    long x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(link->pAcc->accLocation(&x, &y, &cx, &cy, ScreenReader::Self()), S_OK);
    RECT rcWindow = {};
    ::GetWindowRect(window, &rcWindow);
    EXPECT_TRUE(cx > 0 && cy > 0 && x >= rcWindow.left && y >= rcWindow.top && x + cx <= rcWindow.right && y + cy <= rcWindow.bottom);
    VARIANT hit;
    ASSERT_EQ(tree.Root()->pAcc->accHitTest(x + cx / 2, y + cy / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    Node found;
    ScreenReader::Describe(static_cast<IAccessible*>(hit.pdispVal), found);
    ::VariantClear(&hit);
    EXPECT_EQ(found.strName, expected[0]);

    // Navigation among the tabs, and choosing one: the feedback page shows its rows.
    VARIANT next;
    ASSERT_EQ(tabs[0]->pAcc->accNavigate(NAVDIR_NEXT, ScreenReader::Self(), &next), S_OK);
    ASSERT_EQ(next.vt, VT_DISPATCH);
    Node second;
    ScreenReader::Describe(static_cast<IAccessible*>(next.pdispVal), second);
    ::VariantClear(&next);
    EXPECT_EQ(second.strName, tabs[1]->strName);
    const Node* feedback = tree.Find(ROLE_SYSTEM_PAGETAB, L"反馈信息");
    ASSERT_EQ(feedback->pAcc->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, ScreenReader::Self()), S_OK);
    ASSERT_TRUE(TestDriver::PumpUntil([&] {
        Tree now(window);
        const Node* tab = now.Find(ROLE_SYSTEM_PAGETAB, L"反馈信息");
        // The tax patches went out of sight with their page; the feedback files' links came.
        return tab && (tab->nState & STATE_SYSTEM_SELECTED) && !now.Find(ROLE_SYSTEM_LINK, expected[0]) &&
               now.Find(ROLE_SYSTEM_LINK, [](const std::wstring& s) { return StartsWith(s, L"下载 "); });
    }));
    EXPECT_EQ(ScreenReader::FocusedName(window), L"反馈信息");
}

TEST_F(AccessibilityTest, DefaultActionsAloneDownloadAFileAndPickAnUpload)
{
    OpenRecording opened{L"pdf"};
    ASSERT_TRUE(opened.IsRegistered());
    HWND window = Show(L"1001");
    const std::wstring download = std::wstring(L"下载 ") + kPatch;
    Handles::com_ptr<IAccessible> kept;
    {
        Tree tree(window);
        const Node* link = tree.Find(ROLE_SYSTEM_LINK, download);
        ASSERT_NE(link, nullptr);
        link->pAcc->AddRef();
        *kept.Put() = link->pAcc;
        BSTR verb = nullptr;
        ASSERT_EQ(link->pAcc->get_accDefaultAction(ScreenReader::Self(), &verb), S_OK);
        EXPECT_FALSE(ScreenReader::TakeBstr(verb).empty());
        // A disabled window (as under a modal one) is out of reach for a reader as for the mouse.
        ::EnableWindow(window, FALSE);
        EXPECT_TRUE(Tree(window).Find(ROLE_SYSTEM_LINK, download)->nState & STATE_SYSTEM_UNAVAILABLE);
        ASSERT_EQ(DoDefault(link), S_OK);
        TestDriver::PumpPending();
        EXPECT_EQ(TestDriver::FindWindowWithControl(L"saveas"), nullptr) << "a disabled window acted";
        ::EnableWindow(window, TRUE);
        TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), PressByReader(L"下载并打开"));
        ASSERT_EQ(DoDefault(link), S_OK);
    }
    // The row turns downloaded and its link becomes "打开"; the file arrived and was opened.
    ASSERT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, std::wstring(L"打开 ") + kPatch));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_NE(Tree(window).Find(ROLE_SYSTEM_CELL, L"已下载"), nullptr);
    EXPECT_TRUE(fs::exists(Local(L"downloads", L"汇算清缴补丁说明.pdf")));
    EXPECT_TRUE(opened.WaitForOpened(1));

    // The "下载" link the reader kept was removed with its row's old actions: its object is
    // detached and answers so, instead of reaching a destroyed control.
    BSTR name = nullptr;
    EXPECT_EQ(kept->get_accName(ScreenReader::Self(), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(name, nullptr);
    long count = -1;
    EXPECT_EQ(kept->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(kept->accDoDefaultAction(ScreenReader::Self()), CO_E_OBJNOTCONNECTED);
    s_plugin->CloseAll();

    // An upload: the pick goes through the system's file dialog, reached by the default action.
    window = Show(L"1020");
    const fs::path pick = Local(L"待上传", L"营业执照副本.pdf");
    ASSERT_TRUE(fs::exists(pick));
    TestDriver::AnswerNextWindow(TestDriver::IsFileDialog(), TestDriver::ChooseFile(pick.wstring()));
    {
        Tree tree(window);
        ASSERT_EQ(DoDefault(tree.Find(ROLE_SYSTEM_LINK, L"选择文件 营业执照副本")), S_OK);
    }
    EXPECT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, L"上传 营业执照副本"));
    EXPECT_TRUE(TestDriver::AllAnswered());
}

TEST_F(AccessibilityTest, KeyboardAloneDownloadsAFileAndEscapeGivesUpInTheFileBox)
{
    OpenRecording opened{L"pdf"};
    HWND window = Show(L"1001");
    const std::wstring download = std::wstring(L"下载 ") + kPatch;
    ScreenReader::EventLog events;
    ASSERT_TRUE(events.IsHooked());
    ASSERT_TRUE(TabTo(window, download));
    EXPECT_TRUE(events.Heard(EVENT_OBJECT_FOCUS, download)) << "each focus move is announced";

    // Enter starts the link; the file box answers Tab and Space.
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), [](HWND box) {
        EXPECT_TRUE(TabTo(box, L"下载并打开"));
        Key(box, VK_SPACE);
    });
    Key(window, VK_RETURN);
    ASSERT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, std::wstring(L"打开 ") + kPatch));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_TRUE(fs::exists(Local(L"downloads", L"汇算清缴补丁说明.pdf")));
    TestDriver::PumpPending();
    EXPECT_TRUE(events.Heard(EVENT_OBJECT_NAMECHANGE, L"已下载")) << "the row's state cell changed";
    auto isFileBox = [](HWND h) { return TestDriver::FindControl(h, L"saveas") != nullptr || !::IsWindow(h); };
    EXPECT_TRUE(events.HeardFor(EVENT_SYSTEM_DIALOGSTART, isFileBox));
    EXPECT_TRUE(events.HeardFor(EVENT_SYSTEM_DIALOGEND, isFileBox));

    // Esc in the file box gives up, as its close button does: nothing is fetched.
    const std::wstring program = L"下载 申报客户端补丁（程序）";
    ASSERT_TRUE(TabTo(window, program));
    bool asked = false;
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), [&](HWND box) {
        asked = true;
        Key(box, VK_ESCAPE);
    });
    Key(window, VK_RETURN);
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return asked && TestDriver::FindWindowWithControl(L"saveas") == nullptr; }));
    TestDriver::PumpPending();
    EXPECT_FALSE(fs::exists(Local(L"downloads", L"申报客户端补丁.exe")));
    EXPECT_NE(Tree(window).Find(ROLE_SYSTEM_LINK, program), nullptr) << "still to download";

    // The arrow keys move between the page tabs and choose them, round at the ends.
    ASSERT_TRUE(TabTo(window, L"税务补丁"));
    std::vector<std::wstring> tabs;
    for (const Node* tab : Tree(window).All(ROLE_SYSTEM_PAGETAB)) tabs.push_back(tab->strName);
    ASSERT_GE(tabs.size(), 3u);
    const struct { UINT vk; std::wstring lands; } steps[] = {
        {VK_RIGHT, tabs[1]}, {VK_DOWN, tabs[2]}, {VK_LEFT, tabs[1]}, {VK_UP, tabs[0]}, {VK_LEFT, tabs.back()}};
    for (const auto& step : steps) {
        Key(window, step.vk);
        EXPECT_TRUE(TestDriver::PumpUntil([&] {
            const Node* tab = Tree(window).Find(ROLE_SYSTEM_PAGETAB, step.lands);
            return tab && (tab->nState & STATE_SYSTEM_SELECTED) && ScreenReader::FocusedName(window) == step.lands;
        })) << TestUtil::Utf8(step.lands);
    }
}

TEST_F(AccessibilityTest, KeyboardAloneEditsSavesAndReportsAForm)
{
    // Transfers wait a little, so the progress window can be read while it shows.
    WriteFile(fs::path(m_temp.Path()) / L"settings.json", R"({ "transferDelayMs": 400 })");
    HWND window = Show(L"1030");
    const std::wstring form = L"企业所得税季度预缴申报表";
    ASSERT_TRUE(TabTo(window, L"修改 " + form));

    std::wstring profitBefore, profitAfter;
    long profitState = 0;
    bool saved = false;
    TestDriver::AnswerNextWindow(FormDriver::IsEditingWindow, [&](HWND editor) {
        ASSERT_TRUE(FormDriver::WaitForForm(editor));
        auto profit = [editor](long* pState) {
            Tree tree(editor);
            const Node* cell = tree.Find(ROLE_SYSTEM_TEXT, L"利润总额");
            if (pState && cell) *pState = cell->nState;
            return cell ? cell->strValue : L"<missing>";
        };
        profitBefore = profit(&profitState);
        // Labels name the cells; typing goes to the editor the focused cell shows.
        EXPECT_TRUE(TabTo(editor, L"营业收入"));
        HWND typing = ::GetFocus();
        for (wchar_t c : std::wstring(L"9000000")) ::PostMessageW(typing, WM_CHAR, c, 1);
        Key(typing, VK_TAB);
        TestDriver::PumpPending();
        profitAfter = profit(nullptr);
        EXPECT_TRUE(TabTo(editor, L"保存"));
        Key(editor, VK_RETURN);
        saved = true;
    });
    Key(window, VK_RETURN);
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return saved && TestDriver::FindWindowWithControl(L"BtnCancel") == nullptr; }, 10000));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_TRUE(profitState & STATE_SYSTEM_READONLY) << "a computed line";
    EXPECT_FALSE(profitBefore.empty());
    EXPECT_NE(profitAfter, profitBefore) << "the computed line follows the typed income";
    std::string data;
    for (const auto& entry : fs::directory_iterator(Local(L"forms", form.c_str())))
        if (entry.path().extension() == L".xml" && entry.path().filename() != L"form-definition.xml")
            data += TempFolder::ReadFile(entry.path());
    EXPECT_NE(data.find("9000000"), std::string::npos) << "the typed value was saved";

    // Reporting shows the progress window, whose bar a reader hears as a value.
    std::wstring progress = L"<not read>";
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"progress"), [&](HWND shown) {
        const Node* bar = Tree(shown).Find(ROLE_SYSTEM_PROGRESSBAR, [](const std::wstring&) { return true; });
        progress = bar ? bar->strValue : L"<missing>";
    });
    ASSERT_TRUE(TabTo(window, L"上报 " + form));
    Key(window, VK_RETURN);
    EXPECT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, L"查看 " + form));
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(progress.empty() ? L'?' : progress.back(), L'%') << TestUtil::Utf8(progress);
    EXPECT_NE(Tree(window).Find(ROLE_SYSTEM_CELL, L"已报送"), nullptr);
}

TEST_F(AccessibilityTest, KeyboardAlonePicksAndUploadsAFile)
{
    HWND window = Show(L"1020");
    const fs::path pick = Local(L"待上传", L"营业执照副本.pdf");
    ASSERT_TRUE(TabTo(window, L"选择文件 营业执照副本"));
    TestDriver::AnswerNextWindow(TestDriver::IsFileDialog(), TestDriver::ChooseFile(pick.wstring()));
    Key(window, VK_SPACE);
    ASSERT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, L"上传 营业执照副本"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    ASSERT_TRUE(TabTo(window, L"上传 营业执照副本"));
    Key(window, VK_RETURN);
    EXPECT_TRUE(WaitForObject(window, ROLE_SYSTEM_LINK, L"查看 营业执照副本"));
}


TEST_F(AccessibilityTest, TheMessageBoxReadsItsMessageAndAnswersItsButtons)
{
    const std::wstring text = L"确定要删除该文件吗？";
    std::wstring caption, message, buttons;
    TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), [&](HWND box) {
        Tree tree(box);
        ASSERT_NE(tree.Root(), nullptr);
        EXPECT_EQ(tree.Root()->nRole, ROLE_SYSTEM_DIALOG);
        caption = tree.Root()->strName;
        const Node* shown = tree.Find(ROLE_SYSTEM_STATICTEXT, [](const std::wstring&) { return true; });
        message = shown ? shown->strName : L"";
        for (const Node* b : tree.All(ROLE_SYSTEM_PUSHBUTTON)) buttons += b->strName + L"|";
        EXPECT_EQ(DoDefault(tree.Find(ROLE_SYSTEM_PUSHBUTTON, L"否")), S_OK);
    });
    EXPECT_EQ(SMessageBoxEx(text.c_str(), SMB_QUESTION, nullptr, 0), SMB_NO);
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(caption, L"确认");
    EXPECT_EQ(message, text);
    EXPECT_EQ(buttons, L"是|否|");
}
