/*
 * Checks how readers share shown activities: which identifiers are accepted, when a second request
 * reuses an open window, and when an identifier becomes free again. The tests call ShowActivity
 * through one or more readers and then look at the recording channel's log, since a
 * GetActivityInfo call means the activity was opened anew and its absence means an existing entry
 * was found. Most counts are compared with a baseline taken just before the step under test, so
 * the order of the calls within a test matters.
 */
#include "PluginFixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CQuillboxTest : public PluginFixture {
protected:
    void SetUp() override { LoadRecordingWithActivity(); }

    // Counts the logged calls so far. Tests compare two readings: equal means an open window was
    // reused, greater means the channel was asked again.
    int ActivityRequests() const { return m_recording.CallCount(L"GetActivityInfo"); }
};

// The registry and lifetime cases need the window: one that does not open fails the test.
#define ASSERT_SHOWN(reader, id) \
    ASSERT_TRUE((reader)->ShowActivity(L"host", 0, (id))) << "ShowActivity " << testing::PrintToString(std::wstring(id))

// AddRef and Release both return the new count, so a fresh reader goes 1, 2, 3, 2, 1, 0. After the
// 0 the raw pointer must not be used again.
TEST_F(CQuillboxTest, ReferenceCountStartsAtOneAndEndsAtZero)
{
    IReader* reader = NewReader();
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(2, reader->AddRef());
    EXPECT_EQ(3, reader->AddRef());
    EXPECT_EQ(2, reader->Release());
    EXPECT_EQ(1, reader->Release());
    EXPECT_EQ(0, reader->Release());

    // Each NewReader call gives a separate object with its own count: ending the first leaves the
    // second at 1, which the AddRef and Release pair then shows as 2 and 1.
    ReaderRef first(NewReader()), second(NewReader());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(0, first.Release());
    EXPECT_EQ(2, second->AddRef());
    EXPECT_EQ(1, second->Release());
}

TEST_F(CQuillboxTest, BadArgumentsAreRefusedWithoutCallingTheChannel)
{
    // 512 characters is the shortest length refused; the test below has 511 accepted. The
    // 100000-character text checks a length far beyond the limit.
    std::wstring id512(512, L'1');
    std::wstring id100k(100000, L'2');
    struct Case {
        const wchar_t* pszHost;
        const wchar_t* pszId;
    } cases[] = {
        {nullptr, L"1001"}, {L"", L"1001"}, {L"host", nullptr}, {L"host", L""},
        {L"host", id512.c_str()}, {L"host", id100k.c_str()},
    };
    ReaderRef reader(NewReader());
    for (const Case& c : cases) EXPECT_FALSE(reader->ShowActivity(c.pszHost, 0, c.pszId));
    // The log is read once after the loop, so a single call from any of the six cases would make
    // it non-empty.
    EXPECT_EQ(L"", m_recording.Calls());
}

TEST_F(CQuillboxTest, IdentifierIsSentAsItsLeadingDecimalNumber)
{
    // With the channel refusing, each accepted identifier still produces its request but
    // ShowActivity returns false, so the log gains just one line per case.
    m_recording.SetResult(L"GetActivityInfo", false);
    // 508 zeros and three digits make 511 characters, the longest text accepted, and the number
    // sent is still 123.
    std::wstring id511 = std::wstring(508, L'0') + L"123";
    struct Case {
        std::wstring strId;
        const wchar_t* pszLine;
    } cases[] = {
        {L"00123", L"GetActivityInfo(123)"}, {L" 42", L"GetActivityInfo(42)"}, {L"+7", L"GetActivityInfo(7)"},
        {L"-5", L"GetActivityInfo(-5)"},     {L"12abc", L"GetActivityInfo(12)"}, {L"abc", L"GetActivityInfo(0)"},
        {id511, L"GetActivityInfo(123)"},
    };
    ReaderRef reader(NewReader());
    // Builds the whole expected log, with a newline between entries and none at the end, so a
    // missing, extra or reordered request fails the comparison.
    std::wstring expected;
    for (const Case& c : cases) {
        EXPECT_FALSE(reader->ShowActivity(L"host", 0, c.strId.c_str()));
        if (!expected.empty()) expected += L"\n";
        expected += c.pszLine;
    }
    EXPECT_EQ(expected, m_recording.Calls());
}

// Two tries by one reader and one by another must give three requests. An entry left behind by a
// refusal would answer a later try without asking the channel.
TEST_F(CQuillboxTest, RefusedActivityRegistersNothing)
{
    m_recording.SetResult(L"GetActivityInfo", false);
    ReaderRef reader(NewReader());
    EXPECT_FALSE(reader->ShowActivity(L"host", 0, L"1001"));
    EXPECT_FALSE(reader->ShowActivity(L"host", 0, L"1001"));
    ReaderRef other(NewReader());
    EXPECT_FALSE(other->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(3, ActivityRequests());
}

std::wstring ForegroundCaption()
{
    // Zeroed, so the result is an empty string when there is no foreground window or it has no
    // title. Longer titles are cut to 63 characters.
    wchar_t caption[64] = {};
    ::GetWindowTextW(::GetForegroundWindow(), caption, 64);
    return caption;
}

TEST_F(CQuillboxTest, SecondReaderForAShownActivityOnlyBringsItForward)
{
    ReaderRef owner(NewReader());
    ASSERT_SHOWN(owner, L"1001");
    EXPECT_EQ(L"信息报送", ForegroundCaption());
    int requests = ActivityRequests();

    // Another window takes the foreground first. Without it the activity's window would still be
    // in front, and the later caption check would pass even if nothing had been brought forward.
    Handles::unique_hwnd other(::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(other);
    ::SetForegroundWindow(other.Get());
    ASSERT_EQ(L"other", ForegroundCaption());

    ReaderRef caller(NewReader());
    EXPECT_TRUE(caller->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(L"信息报送", ForegroundCaption());
    EXPECT_TRUE(owner->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(requests, ActivityRequests());

    // The caller got nothing of its own, so its end removes nothing.
    EXPECT_EQ(0, caller.Release());
    // A third reader still finds the entry after the caller has ended, so the entry belongs to the
    // owner.
    ReaderRef third(NewReader());
    EXPECT_TRUE(third->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(requests, ActivityRequests());
}

// The registry compares the identifier's text, not its number: "123" and "00123" both reach the
// channel as 123, yet the second opens anew instead of reusing the first window.
TEST_F(CQuillboxTest, TextsThatDifferAreDifferentActivities)
{
    ReaderRef first(NewReader());
    ASSERT_SHOWN(first, L"123");
    int requests = ActivityRequests();
    ReaderRef second(NewReader());
    EXPECT_TRUE(second->ShowActivity(L"host", 0, L"00123"));
    EXPECT_GT(ActivityRequests(), requests);
    EXPECT_NE(std::wstring::npos, m_recording.Calls().rfind(L"GetActivityInfo(123)"));
}

TEST_F(CQuillboxTest, LastReleaseWithWindowOpenUnregistersAndClosesIt)
{
    ReaderRef owner(NewReader());
    ASSERT_SHOWN(owner, L"77");
    EXPECT_EQ(0, owner.Release());
    // The window's own clean-up runs now, after its reader is gone.
    PumpUntilWindowsGone(2000);
    EXPECT_EQ(0, CountVisibleWindows());
    // Taken after the old window has gone, so the increase below can only come from the new reader
    // opening "77" again.
    int requests = ActivityRequests();
    ReaderRef next(NewReader());
    ASSERT_SHOWN(next, L"77");
    EXPECT_GT(ActivityRequests(), requests);
}

TEST_F(CQuillboxTest, ReplacedWindowLeavesTheNewRegistrationAlone)
{
    ReaderRef reader(NewReader());
    ASSERT_SHOWN(reader, L"1");
    ASSERT_SHOWN(reader, L"2");
    // Lets the replaced window's pending messages run before the baseline is taken, so its
    // clean-up has had its chance to disturb the entry for "2".
    PumpMessages(300);
    int requests = ActivityRequests();
    ReaderRef other(NewReader());
    // "2" must be tried before "1": reusing it leaves the count equal to the baseline, while
    // opening "1" raises it and would spoil the equality check.
    EXPECT_TRUE(other->ShowActivity(L"host", 0, L"2"));
    EXPECT_EQ(requests, ActivityRequests()) << "the entry of the new window must survive the old one's clean-up";
    EXPECT_TRUE(other->ShowActivity(L"host", 0, L"1"));
    EXPECT_GT(ActivityRequests(), requests) << "the old identifier must be free again";
}

// The reader stays alive throughout, so it is the closing of the window, not a last release, that
// frees "5".
TEST_F(CQuillboxTest, ClosingTheWindowFreesTheIdentifier)
{
    ReaderRef reader(NewReader());
    ASSERT_SHOWN(reader, L"5");
    const std::vector<HWND> windows = VisibleDetailWindows();
    // Exactly one window must be open, so that the close message below goes to this reader's
    // window.
    ASSERT_EQ(1u, windows.size());
    ::PostMessageW(windows[0], WM_CLOSE, 0, 0);
    PumpUntilWindowsGone(2000);
    int requests = ActivityRequests();
    EXPECT_TRUE(reader->ShowActivity(L"host", 0, L"5"));
    EXPECT_GT(ActivityRequests(), requests);
}

} // namespace
