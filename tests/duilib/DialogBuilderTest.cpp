/*
 * Builds control trees from markup and checks who creates each control, who becomes its parent and
 * which window manager it gets. Recorder stands in for an application's control factory and notes
 * each tag it is asked about. Page builds a nested skin from DoInit, so its test needs an open
 * window and adds the page only after windowinit has arrived.
 */
#include "SkinWindow.h"

using namespace DuiLib;

namespace {

class Recorder : public IDialogBuilderCallback {
public:
    std::vector<std::wstring> asked;
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        asked.push_back(pstrClass);
        // wcscmp respects case, so "insidelist" falls through to null although "InsideList" is
        // known.
        if (wcscmp(pstrClass, L"CustomUI::Text") == 0) return new CTextUI;
        if (wcscmp(pstrClass, L"InsideList") == 0) return new CListUI;
        return nullptr;
    }
};

// A page that builds its content from a second skin when it is initialised in a window.
class Page : public CVerticalLayoutUI {
public:
    int built = 0;
    void DoInit() override
    {
        // Counts the runs of DoInit, since a second run would add the content twice.
        ++built;
        CDialogBuilder builder;
        // Passing on the page's manager ties the nested controls to the window, which is how the
        // test can find "inner" by name.
        CControlUI* content = builder.Create(L"<VerticalLayout><Label name=\"inner\" text=\"page\"/></VerticalLayout>", nullptr,
                                             nullptr, GetManager(), nullptr);
        if (content) Add(content);
    }
};

} // namespace

TEST(DialogBuilder, UnknownTagsGoToTheCallbackAsWrittenAndAttributesFollowInOrder)
{
    Recorder cb;
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(
        L"<Window><VerticalLayout><CustomUI::Text name=\"t\" text=\"a\" text=\"b\"/><InsideList name=\"l\"/>"
        L"<insidelist name=\"lower\"/><label name=\"builtin\"/></VerticalLayout></Window>",
        nullptr, &cb));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cb.asked, (std::vector<std::wstring>{L"CustomUI::Text", L"InsideList", L"insidelist"}))
        << "built-in tags never reach the callback; others arrive with their own spelling";
    auto* box = static_cast<CContainerUI*>(root.get());
    // The markup has four children, but the callback answers null for "insidelist", so that one is
    // skipped and three remain.
    ASSERT_EQ(box->GetCount(), 3);
    EXPECT_STREQ(box->GetItemAt(0)->GetClass(), L"TextUI");
    EXPECT_EQ(box->GetItemAt(0)->GetText(), L"b") << "the later of two equal attributes wins";
    EXPECT_STREQ(box->GetItemAt(1)->GetClass(), L"ListUI");
    EXPECT_STREQ(box->GetItemAt(2)->GetClass(), L"LabelUI");
}

TEST(DialogBuilder, BuildsIntoAGivenParent)
{
    CHorizontalLayoutUI parent;
    CDialogBuilder builder;
    // The result stays a raw pointer because the button already sits in the parent; a unique_ptr
    // here would delete it a second time.
    CControlUI* first = builder.Create(L"<Window><Button name=\"x\"/><Button name=\"y\"/></Window>", nullptr, nullptr, nullptr, &parent);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parent.GetCount(), 2);
    EXPECT_EQ(parent.GetItemAt(0), first);
    EXPECT_EQ(first->GetParent(), &parent);
}

TEST_F(SkinWindowTest, PageBuildsItsOwnSkinOnceWhenInitialisedInTheWindow)
{
    Page* page = nullptr;
    m_window = std::make_unique<SkinWindow>(L"<Window size=\"200,100\"><TabLayout name=\"tabs\"/></Window>");
    ASSERT_NE(m_window->Open(200, 100), nullptr);
    ASSERT_TRUE(TestDriver::PumpUntil([this] { return m_window->SawType(L"windowinit"); }));
    auto* tabs = static_cast<CTabLayoutUI*>(m_window->Find(L"tabs"));
    page = new Page;
    // Adding to a layout that is already live initialises the page at once, so built is 1 before
    // anything is drawn.
    ASSERT_TRUE(tabs->Add(page));
    EXPECT_EQ(page->built, 1);
    CControlUI* inner = m_window->Find(L"inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetManager(), &m_window->Manager());
    tabs->SelectItem(0);
    TestDriver::Render(m_window->GetHWND());
    EXPECT_EQ(page->built, 1);
    EXPECT_GT(inner->GetWidth(), 0);
}
