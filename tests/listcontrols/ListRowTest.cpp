/*
 * Checks the rows that list windows build from a CRowStyle: their look, how their buttons act, and
 * how a row depends on its channel library. ListRow::BuildRowChildren fills a row,
 * ListRow::AddActionButton binds each button to one row method, and ListRow::DispatchAction picks
 * the action by the sender's name. The style and event tables drive these calls on controls
 * outside a window, while RowInListTest puts rows in a real list and sends them mouse input. The
 * channel tests load libraries through ChannelRef and watch whether a row gets children and
 * whether the library stays loaded.
 */
#include "TestSkinWindow.h"
#include "reader/ChannelRef.h"
#include "reader/IChannelProxy.h"
#include "window/ListRow.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The smallest row of the pattern: three labels, a "count" action, and a "remove" action
// that takes the row out of its own list from inside the button's delegate.
class TestRow : public CustomUI::ListHorizontalElement {
public:
    // The order matters: BuildRowChildren yields the action layout that AddActionButton adds to,
    // so the buttons come last. Label 0 is written unchecked, so the style must give at least one
    // label.
    explicit TestRow(const CRowStyle& style) : m_style(style)
    {
        CRowParts parts = ListRow::BuildRowChildren(this, style);
        m_pActionLayout = parts.pActionLayout;
        m_lstLabels = parts.lstLabels;
        m_lstLabels[0]->SetText(L"名称");
        AddActionButton(L"计数", L"count");
        AddActionButton(L"删除", L"remove");
        SetFixedHeight(style.nFixedHeight);
    }

    DuiLib::CButtonUI* AddActionButton(LPCTSTR pstrCaption, LPCTSTR pstrName)
    {
        // Every button gets the same delegate, so its name alone tells OnActionEvent which action
        // to run. The delegate holds a raw pointer to this row.
        return ListRow::AddActionButton(m_pActionLayout, pstrCaption, pstrName, m_style,
                                        DuiLib::MakeDelegate(this, &TestRow::OnActionEvent));
    }

    bool OnActionEvent(void* pEvent)
    {
        // The result goes back to DuiLib as the delegate's answer: true lets the button handle the
        // event itself, false ends it here. "remove" needs an owner, so it works only while the
        // row is in a CListUI; the cast goes down from the owner interface to that class.
        return ListRow::DispatchAction(pEvent, {
            {L"count", [this] { ++m_nCount; }},
            {L"remove", [this] { static_cast<DuiLib::CListUI*>(GetOwner())->Remove(this); }},
        });
    }

    const CRowStyle& m_style;
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
    std::vector<DuiLib::CLabelUI*> m_lstLabels;
    int m_nCount = 0;
};

// One style and the look expected of it. nLabels is also the index of the action layout, which
// follows the labels: with 5 labels it is child 5 of 6.
struct StyleCase {
    // Becomes the end of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* pszName;
    const CRowStyle* pStyle;
    int nLabels;
    DWORD dwTextColor;
    DWORD dwDisabledTextColor;
    int nActionPadding;
    bool bBorder;
    int nHeight;
    const wchar_t* pstrButtonText;
    DWORD dwPushedColor;
};

class RowStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RowStyleTest, RowClassBuildsItsLook)
{
    const StyleCase& c = GetParam();
    TestRow row(*c.pStyle);
    ASSERT_EQ(row.GetCount(), c.nLabels + 1);
    for (int i = 0; i < c.nLabels; ++i) {
        auto* pLabel = static_cast<DuiLib::CLabelUI*>(row.GetItemAt(i)->GetInterface(L"Label"));
        ASSERT_NE(pLabel, nullptr) << i;
        EXPECT_EQ(pLabel->GetFont(), 2);
        EXPECT_EQ(pLabel->GetTextColor(), c.dwTextColor);
        EXPECT_EQ(pLabel->GetDisabledTextColor(), c.dwDisabledTextColor);
        // Masks out the other format flags. DT_CENTER is 1 and DT_RIGHT is 2, so centred text with
        // DT_VCENTER (4) gives 5 & 3 = 1, while a leftover DT_RIGHT would give 3.
        EXPECT_EQ(pLabel->GetTextStyle() & (DT_CENTER | DT_RIGHT), UINT(DT_CENTER));
    }
    EXPECT_EQ(row.GetItemAt(c.nLabels), row.m_pActionLayout);
    EXPECT_EQ(row.m_pActionLayout->GetChildPadding(), c.nActionPadding);
    EXPECT_EQ(row.GetBorderRect().bottom, c.bBorder ? 1 : 0);
    EXPECT_EQ(row.GetBorderRect().top, 0);
    EXPECT_EQ(row.GetBorderColor(), c.bBorder ? 0xFFE3E3E3u : 0u);
    EXPECT_EQ(row.GetFixedHeight(), c.nHeight);

    ASSERT_EQ(row.m_pActionLayout->GetCount(), 2);
    auto* pButton = static_cast<DuiLib::CButtonUI*>(row.m_pActionLayout->GetItemAt(0));
    EXPECT_EQ(pButton->GetName(), DuiLib::CDuiString(L"count"));
    EXPECT_EQ(pButton->GetText(), DuiLib::CDuiString(c.pstrButtonText));
    EXPECT_TRUE(pButton->IsShowHtml());
    EXPECT_EQ(pButton->GetFont(), 2);
    EXPECT_EQ(pButton->GetTag(), 0u);
    EXPECT_EQ(pButton->GetTextColor(), 0xFF3691E4u);
    EXPECT_EQ(pButton->GetHotTextColor(), 0xFF808080u);
    EXPECT_EQ(pButton->GetPushedTextColor(), c.dwPushedColor);
}

INSTANTIATE_TEST_SUITE_P(Classes, RowStyleTest, ::testing::Values(
    StyleCase{"Download", &CRowStyle::Download, 3, 0xFF646464, 0, 0, true, 30, L"{f 2}{u}计数{/u}{/f}", 0xFF646464},
    StyleCase{"FeedBack", &CRowStyle::FeedBack, 3, 0xFF696969, 0, 5, true, 30, L"{f 2}{u}计数{/u}{/f}", 0xFF696969},
    StyleCase{"Form", &CRowStyle::Form, 3, 0xFF696969, 0xFFA0A0A0, 5, true, 30, L"{f 2}{u}计数{/u}{/f}", 0xFF696969},
    StyleCase{"Upload", &CRowStyle::Upload, 5, 0xFF696969, 0xFFA0A0A0, 5, true, 30, L"{f 2}{u}计数{/u}{/f}", 0xFF696969},
    StyleCase{"ManSelect", &CRowStyle::ManSelect, 3, 0xFF696969, 0, 5, false, 26, L"{u}计数{u}", 0xFF696969}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The action convention, case by case: what the handler answers and whether it acted.
struct EventCase {
    const char* pszName;
    bool bHasEvent;
    bool bHasSender;
    int nType;
    const wchar_t* pstrSenderName;
    bool bSenderEnabled;
    // True means the event is left to the button, false that it was consumed. In this table false
    // goes with one act and true with none.
    bool bExpectedResult;
    int nExpectedActs;
};

class ActionConventionTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(ActionConventionTest, ActsOnlyOnReleaseOverANamedButton)
{
    const EventCase& c = GetParam();
    DuiLib::CButtonUI sender;
    sender.SetName(c.pstrSenderName);
    sender.SetEnabled(c.bSenderEnabled);
    DuiLib::TEventUI event;
    event.Type = c.nType;
    event.pSender = c.bHasSender ? &sender : nullptr;
    int nActs = 0;
    // Both actions raise the same counter, so it shows that one ran, not which. The third member
    // of "append" makes it need an enabled sender: when disabled it does nothing and the answer is
    // true, while "open" acts even from a disabled button. Names are compared with case, so "Open"
    // finds no action.
    const bool bResult = ListRow::DispatchAction(c.bHasEvent ? &event : nullptr, {
        {L"open", [&] { ++nActs; }},
        {L"append", [&] { ++nActs; }, true},
    });
    EXPECT_EQ(bResult, c.bExpectedResult);
    EXPECT_EQ(nActs, c.nExpectedActs);
}

INSTANTIATE_TEST_SUITE_P(Events, ActionConventionTest, ::testing::Values(
    EventCase{"NoEvent", false, false, 14, L"open", true, true, 0},
    EventCase{"NoSender", true, false, 14, L"open", true, true, 0},
    EventCase{"ReleaseOverOpen", true, true, DuiLib::UIEVENT_BUTTONUP, L"open", true, false, 1},
    EventCase{"Press", true, true, DuiLib::UIEVENT_BUTTONDOWN, L"open", true, true, 0},
    EventCase{"MouseMove", true, true, DuiLib::UIEVENT_MOUSEMOVE, L"open", true, true, 0},
    EventCase{"Timer", true, true, DuiLib::UIEVENT_TIMER, L"open", true, true, 0},
    EventCase{"DoubleClick", true, true, DuiLib::UIEVENT_DBLCLICK, L"open", true, true, 0},
    EventCase{"OtherCase", true, true, 14, L"Open", true, true, 0},
    EventCase{"OtherName", true, true, 14, L"down", true, true, 0},
    EventCase{"NoName", true, true, 14, L"", true, true, 0},
    EventCase{"DisabledNeedsEnabled", true, true, 14, L"append", false, true, 0},
    EventCase{"EnabledNeedsEnabled", true, true, 14, L"append", true, false, 1},
    EventCase{"DisabledOpenStillActs", true, true, 14, L"open", false, false, 1}),
    [](const auto& info) { return std::string(info.param.pszName); });

// An exception from an action must not travel into DuiLib's event code. The answer is still false,
// as after a successful action, so the button does not go on to handle the release.
TEST(ActionConvention, AFailingActionIsConsumedAndNothingEscapes)
{
    DuiLib::CButtonUI sender;
    sender.SetName(L"open");
    DuiLib::TEventUI event;
    event.Type = DuiLib::UIEVENT_BUTTONUP;
    event.pSender = &sender;
    bool bResult = true;
    EXPECT_NO_THROW(bResult = ListRow::DispatchAction(&event, {{L"open", [] { throw std::runtime_error("boom"); }}}));
    EXPECT_FALSE(bResult);
}

const wchar_t kRowListSkin[] = LR"(<Window size="500,200"><VerticalLayout>
  <List name="list"><ListHeader height="24">
    <ListHeaderItem width="100" /><ListHeaderItem width="100" /><ListHeaderItem width="100" /><ListHeaderItem />
  </ListHeader></List></VerticalLayout></Window>)";

// Counts "click" notifications: row buttons must never reach the window's handler.
struct ClickCounter : DuiLib::INotifyUI {
    void Notify(DuiLib::TNotifyUI& msg) override
    {
        if (msg.sType == DUI_MSGTYPE_CLICK) ++nClicks;
    }
    int nClicks = 0;
};

class RowInListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(500, 200));
        m_pList = m_window.Find<DuiLib::CListUI>(L"list");
        ASSERT_NE(m_pList, nullptr);
        for (int i = 0; i < 3; ++i) {
            m_rows.push_back(new TestRow(CRowStyle::Form));
            m_pList->Add(m_rows.back());
        }
        m_window.GetPaintManager().AddNotifier(&m_clicks);
        m_window.Relayout();
    }
    // m_clicks is declared after m_window and so is destroyed before it; unregistering here keeps
    // the paint manager from holding a pointer to a dead notifier.
    void TearDown() override { m_window.GetPaintManager().RemoveNotifier(&m_clicks); }

    DuiLib::CControlUI* ButtonOf(TestRow* pRow, int i) { return pRow->m_pActionLayout->GetItemAt(i); }

    TestSkinWindow m_window{kRowListSkin};
    DuiLib::CListUI* m_pList = nullptr;
    // Entries are not cleared when a row removes itself, so a removed row's pointer must not be
    // used again.
    std::vector<TestRow*> m_rows; // owned by the list
    ClickCounter m_clicks;
};

TEST_F(RowInListTest, ButtonActsOnceOnReleaseAndTheWindowSeesNoClick)
{
    TestRow* pRow = m_rows[1];
    ASSERT_TRUE(TestDriver::Click(ButtonOf(pRow, 0)));
    EXPECT_EQ(pRow->m_nCount, 1);
    EXPECT_EQ(m_rows[0]->m_nCount + m_rows[2]->m_nCount, 0);
    // DispatchAction answers false on the release, so the button never gets to send its own click
    // notification.
    EXPECT_EQ(m_clicks.nClicks, 0);

    // Pressed on one button, released on another: neither acts.
    const RECT from = ButtonOf(pRow, 0)->GetPos();
    const RECT to = ButtonOf(m_rows[2], 0)->GetPos();
    TestDriver::Drag(m_window.GetHWND(), POINT{(from.left + from.right) / 2, (from.top + from.bottom) / 2},
                     POINT{(to.left + to.right) / 2, (to.top + to.bottom) / 2});
    EXPECT_EQ(pRow->m_nCount, 1);
    EXPECT_EQ(m_rows[2]->m_nCount, 0);
}

TEST_F(RowInListTest, RowButtonRemovesItsOwnRowFromItsDelegate)
{
    TestRow* pMiddle = m_rows[1];
    ASSERT_TRUE(TestDriver::Click(ButtonOf(pMiddle, 1)));
    TestDriver::PumpPending();
    ASSERT_EQ(m_pList->GetCount(), 2);
    EXPECT_EQ(m_pList->GetItemAt(0), m_rows[0]);
    EXPECT_EQ(m_pList->GetItemAt(1), m_rows[2]);
    EXPECT_EQ(m_rows[2]->GetIndex(), 1);
    m_window.Relayout();
    // The rows below move up, and their buttons still work.
    ASSERT_TRUE(TestDriver::Click(ButtonOf(m_rows[2], 0)));
    EXPECT_EQ(m_rows[2]->m_nCount, 1);
    ASSERT_TRUE(TestDriver::Click(ButtonOf(m_rows[0], 1)));
    // Removes the last row right after the first, with no Relayout between them, which takes the
    // list from 2 rows to 0.
    ASSERT_TRUE(TestDriver::Click(ButtonOf(m_rows[2], 1)));
    TestDriver::PumpPending();
    EXPECT_EQ(m_pList->GetCount(), 0);
    m_window.Relayout();
}

TEST_F(RowInListTest, DisabledFormRowGreysItsLabels)
{
    m_rows[0]->SetEnabled(false);
    for (DuiLib::CLabelUI* pLabel : m_rows[0]->m_lstLabels) EXPECT_FALSE(pLabel->IsEnabled());
    EXPECT_TRUE(m_rows[1]->m_lstLabels[0]->IsEnabled());
}

std::wstring FullPath(const wchar_t* pstrPath)
{
    // GetFullPathNameW does not ask whether the file exists, so it also serves the paths meant to
    // be missing. The zeroed buffer turns a failed call into an empty string.
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(pstrPath, MAX_PATH, full, nullptr);
    return full;
}

TEST(RowChannel, MissingLibraryGivesNoProxyAndKeepsTheError)
{
    const std::wstring path = FullPath(L"no-such-folder\\LinkAgent.dll");
    const ChannelRef channel = ChannelRef::Load(path.c_str());
    EXPECT_EQ(channel.GetProxy(), nullptr);
    EXPECT_FALSE(channel.IsLoaded());
    // The load itself failed, so both the proxy and the module are absent and only the error is
    // left. The exact code is not pinned.
    EXPECT_NE(channel.GetError(), 0u);
}

#if defined(QUILL_RECORDING_CHANNEL) && defined(QUILL_NOEXPORT_CHANNEL)
// A row that builds itself only with its channel, as the upload and form rows do.
class ChannelRow : public CustomUI::ListHorizontalElement {
public:
    explicit ChannelRow(const wchar_t* pstrChannelPath)
    {
        // The channel is tried before any child is made, so a failed load leaves no half-built
        // row.
        m_channel = ChannelRef::Load(pstrChannelPath);
        m_pProxy = m_channel.GetProxy();
        if (m_pProxy == nullptr) return; // the row stays empty
        ListRow::BuildRowChildren(this, CRowStyle::Upload);
        SetFixedHeight(CRowStyle::Upload.nFixedHeight);
    }

    // Keeps the library loaded for as long as the row lives, since the proxy comes from that
    // library.
    ChannelRef m_channel;
    IChannelProxy* m_pProxy = nullptr; // the service's; never released
};

TEST(RowChannel, RowWithoutAUsableChannelStaysEmpty)
{
    const struct {
        std::wstring path;
        int nChildren;
        int nHeight;
    } cases[] = {
        {FullPath(L"no-such-folder\\LinkAgent.dll"), 0, 0},
        {FullPath(QUILL_NOEXPORT_CHANNEL), 0, 0},
        {FullPath(QUILL_RECORDING_CHANNEL), 6, 30},
    };
    for (const auto& c : cases) {
        ChannelRow row(c.path.c_str());
        EXPECT_EQ(row.GetCount(), c.nChildren);
        EXPECT_EQ(row.GetFixedHeight(), c.nHeight);
        EXPECT_EQ(row.m_pProxy != nullptr, c.nChildren > 0);
    }
}

TEST(RowChannel, RowsGiveTheirLibraryBackWhenTheListGoes)
{
    const std::wstring path = FullPath(QUILL_RECORDING_CHANNEL);
    HMODULE hModule = nullptr;
    {
        // The window's scope ends before the final check, so the list deletes its rows and each
        // drops its own reference.
        TestSkinWindow window(kRowListSkin);
        ASSERT_TRUE(window.Open(500, 200));
        auto* pList = window.Find<DuiLib::CListUI>(L"list");
        for (int i = 0; i < 3; ++i) pList->Add(new ChannelRow(path.c_str()));
        window.Relayout();
        // The flag asks for the handle without adding a reference; a counted one would keep the
        // library loaded and spoil the check after the scope.
        ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &hModule));
    }
    TestDriver::PumpPending();
    EXPECT_FALSE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &hModule));
}

TEST(RowChannel, LibraryWithoutExportGivesNoProxy)
{
    const std::wstring path = FullPath(QUILL_NOEXPORT_CHANNEL);
    const ChannelRef channel = ChannelRef::Load(path.c_str());
    EXPECT_EQ(channel.GetProxy(), nullptr);
    // The library loaded but lacks the export, so the reference is held while the error explains
    // the null proxy.
    EXPECT_TRUE(channel.IsLoaded());
    EXPECT_EQ(channel.GetError(), DWORD(ERROR_PROC_NOT_FOUND));
}

TEST(RowChannel, EachRowLoadsItsOwnLibraryReference)
{
    const std::wstring path = FullPath(QUILL_RECORDING_CHANNEL);
    ChannelRef first = ChannelRef::Load(path.c_str());
    const ChannelRef second = ChannelRef::Load(path.c_str());
    IChannelProxy* pProxy = first.GetProxy();
    ASSERT_NE(pProxy, nullptr);
    // Loading one path twice gives one module with two references, so both proxies are the same
    // object.
    EXPECT_EQ(second.GetProxy(), pProxy);
    const HMODULE hModule = first.GetModule();
    first = ChannelRef();
    // The second row's reference keeps the library loaded.
    HMODULE hStill = nullptr;
    EXPECT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &hStill));
    EXPECT_EQ(hStill, hModule);
}
#endif

} // namespace

namespace {

TEST(RowChannel, MissingChannelMessageIsTheSystemBoxWithItsFixedTexts)
{
    std::wstring caption, text;
    // Has to be registered first, because the message box blocks until it is answered. The
    // captures by reference hold, as the answer runs while this function waits.
    TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), [&](HWND hWnd) {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(hWnd, buffer, 256);
        caption = buffer;
        ::GetDlgItemTextW(hWnd, 0xFFFF, buffer, 256); // the box's static text
        text = buffer;
        TestDriver::PressButton(IDOK)(hWnd);
    });
    ListRow::ShowMissingChannelMessage();
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(caption, L"错误");
    EXPECT_EQ(text, L"LinkAgent 不见了快找老钱");
}

} // namespace
