// The activity window as the host sees it: the real Quillbox.dll, loaded from a private
// copy of the recording fixture and driven through GetReader, with the recording channel
// answering and logging every call.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "DuiLib/UIlib.h"
#include "RecordingControl.h"
#include "SampleActivity.h"
#include "TestDriver.h"
#include "TestUtil.h"
#include "data/Records.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"

namespace fs = std::filesystem;
using DuiLib::CControlUI;
using DuiLib::CPaintManagerUI;

namespace {

constexpr wchar_t kStampEnded[] = L"file='Quillbox/ActivityEnd.png' dest='10,25,96,59'";
constexpr wchar_t kStampInvalid[] = L"file='Quillbox/ActivityBad.png' dest='10,25,68,59'";

std::wstring DayText(int offset)
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
    DATE today = 0;
    ::SystemTimeToVariantTime(&now, &today);
    SYSTEMTIME st{};
    ::VariantTimeToSystemTime(today + offset, &st);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
    return text;
}

struct WindowSearch {
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    wchar_t name[128] = L"";
    ::GetClassNameW(hwnd, name, 128);
    if (wcscmp(name, search->className) == 0) search->found.push_back(hwnd);
    return TRUE;
}

// This thread's top-level windows of a class.
std::vector<HWND> ThreadWindows(const wchar_t* className)
{
    WindowSearch search{className, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> DetailWindows()
{
    return ThreadWindows(TestUtil::kDetailWindowClass);
}

int CountOf(const std::wstring& calls, const std::wstring& line)
{
    int count = 0;
    std::wistringstream in(calls);
    for (std::wstring each; std::getline(in, each);) count += each == line;
    return count;
}

int CountPrefix(const std::wstring& calls, const std::wstring& prefix)
{
    int count = 0;
    std::wistringstream in(calls);
    for (std::wstring each; std::getline(in, each);) count += each.rfind(prefix, 0) == 0;
    return count;
}

// A private copy of the recording fixture, so this suite may change its skins.
class PrivateFixture {
public:
    PrivateFixture()
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        m_folder = fs::path(temp) / (L"quill-detailwindow-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(m_folder);
        const wchar_t* fixtures = _wgetenv(L"QUILL_FIXTURES");
        fs::copy(fs::path(fixtures ? fixtures : L"") / L"recording", m_folder, fs::copy_options::recursive);
        std::ifstream skin(SkinPath(), std::ios::binary);
        m_skin.assign(std::istreambuf_iterator<char>(skin), {});
    }
    // True when the copy is gone; the plug-in loaded from it must be unloaded first.
    bool Remove() const
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
        return !error && !fs::exists(m_folder, error);
    }
    std::wstring Folder() const { return m_folder.wstring(); }
    const std::string& OriginalSkin() const { return m_skin; }
    void WriteSkin(const std::string& text) const
    {
        std::ofstream out(SkinPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    fs::path SkinPath() const { return m_folder / L"skin" / L"Quillbox" / L"BusinessActivityDetail.xml"; }
    fs::path m_folder;
    std::string m_skin;
};

class DetailWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_fixture = new PrivateFixture;
        s_control = new RecordingControl;
        ASSERT_TRUE(s_control->Load(s_fixture->Folder()));
        // Kept loaded for the whole suite: DuiLib's resource path follows this module.
        s_module = PluginLibrary::InFolder(s_fixture->Folder());
        ASSERT_TRUE(s_module.IsLoaded());
        s_getReader = s_module.GetReaderEntry();
        ASSERT_NE(s_getReader, nullptr);
    }
    static void TearDownTestSuite()
    {
        // The libraries of the copy are unloaded before it is removed, or it stays behind in
        // the temporary folder after every run.
        delete s_control;
        s_control = nullptr;
        s_getReader = nullptr;
        s_module = PluginLibrary();
        EXPECT_TRUE(s_fixture->Remove()) << "the suite's copy of the fixture was left behind";
        delete s_fixture;
        s_fixture = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_getReader, nullptr);
        control().Reset();
        FillSampleActivity(activity);
        activity.m_strTitle = L"关于报送2024年度财务报表的通知";
        activity.m_strContent = L"请于期限内完成报送。";
        activity.m_strEndDate = DayText(30).c_str();
    }

    void TearDown() override
    {
        for (IReader* reader : m_readers) reader->Release();
        m_readers.clear();
        EXPECT_TRUE(PumpUntil([] { return DetailWindows().empty(); })) << "a window outlived its test";
        s_fixture->WriteSkin(s_fixture->OriginalSkin());
    }

    static RecordingControl& control() { return *s_control; }

    IReader* NewReader()
    {
        IReader* reader = s_getReader();
        m_readers.push_back(reader);
        return reader;
    }

    void Forget(IReader* reader)
    {
        m_readers.erase(std::find(m_readers.begin(), m_readers.end(), reader));
    }

    // Shows the test's activity under id and waits until its window has reported its
    // completion (initialised) or is gone. The window, or null.
    HWND Open(const wchar_t* id = L"1001", IReader* reader = nullptr)
    {
        control().SetActivity(activity);
        if (!reader) reader = NewReader();
        int completions = control().CallCount(L"ReportCompletion");
        std::vector<HWND> before = DetailWindows();
        EXPECT_TRUE(reader->ShowActivity(L"host", 0, id));
        HWND window = nullptr;
        for (HWND each : DetailWindows()) {
            if (std::find(before.begin(), before.end(), each) == before.end()) window = each;
        }
        PumpUntil([&] {
            return !::IsWindow(window) || control().CallCount(L"ReportCompletion") > completions;
        });
        return ::IsWindow(window) ? window : nullptr;
    }

    static CControlUI* Find(HWND window, const wchar_t* name)
    {
        CPaintManagerUI* manager = CPaintManagerUI::FromHWND(window);
        return manager ? manager->FindControl(name) : nullptr;
    }
    static std::wstring TextOf(HWND window, const wchar_t* name)
    {
        CControlUI* control = Find(window, name);
        return control ? std::wstring(control->GetText()) : L"<missing>";
    }

    static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
    {
        return TestDriver::PumpUntil(done, timeoutMs);
    }

    CActivityInfo activity;

    static PrivateFixture* s_fixture;
    static RecordingControl* s_control;
    static PluginLibrary s_module;
    static GetReaderFn s_getReader;

private:
    std::vector<IReader*> m_readers;
};

PrivateFixture* DetailWindowTest::s_fixture = nullptr;
RecordingControl* DetailWindowTest::s_control = nullptr;
PluginLibrary DetailWindowTest::s_module;
GetReaderFn DetailWindowTest::s_getReader = nullptr;

} // namespace

TEST_F(DetailWindowTest, ShowsTitleValidityAndBodyOfTheActivity)
{
    struct Case {
        const char* what;
        std::wstring start, end;
        bool valid;
        std::wstring period, state;
        const wchar_t* stamp;
    };
    const Case cases[] = {
        {"ended yesterday", L"2015-01-01", DayText(-1), true, L"2015-01-01 -- " + DayText(-1), L"无效", kStampEnded},
        {"ends today", L"2015-01-01", DayText(0), true, L"2015-01-01 -- " + DayText(0), L"有效", nullptr},
        {"open end", L"2015-1-5", L"", true, L"2015-01-05 -- 永久有效", L"有效", nullptr},
        {"start missing", L"", DayText(3), true, L"缺少有效起始时间和结束时间", L"有效", nullptr},
        {"both missing", L"", L"", true, L"需求不明确", L"有效", nullptr},
        {"marked invalid", L"2015-01-01", DayText(3), false, L"", L"无效", kStampInvalid},
        {"garbage dates", L"9999-99-99", L"0000-00-00", true, L"需求不明确", L"有效", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activity.m_strStartDate = c.start.c_str();
        activity.m_strEndDate = c.end.c_str();
        activity.m_bValid = c.valid;
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(TextOf(window, L"actTitle"), L"关于报送2024年度财务报表的通知");
        EXPECT_EQ(std::wstring(Find(window, L"actTitle")->GetToolTip()), L"关于报送2024年度财务报表的通知");
        EXPECT_EQ(TextOf(window, L"show"), L"请于期限内完成报送。");
        EXPECT_EQ(TextOf(window, L"datetime"), c.period);
        EXPECT_EQ(TextOf(window, L"state"), c.state);
        CControlUI* over = Find(window, L"over");
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->IsVisible(), c.stamp != nullptr);
        if (c.stamp) {
            EXPECT_STREQ(over->GetBkImage(), c.stamp);
        }
        TearDown();
    }
}

TEST_F(DetailWindowTest, AnActivityWithoutRequirementsShowsTheEmptyStateAndIsDone)
{
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    for (const wchar_t* option : {L"taxpatch_f", L"needup_f", L"fillform_f", L"feedback_f"}) {
        ASSERT_NE(Find(window, option), nullptr) << option;
        EXPECT_FALSE(Find(window, option)->IsVisible()) << option;
    }
    EXPECT_STREQ(Find(window, L"main_area")->GetBkImage(), L"Quillbox/nonfiles.png");

    // The read report, then the completion: done (code 1) and event 3.
    std::wstring calls = control().Calls();
    const std::wstring expected[] = {
        L"MarkRead(\"1001\",1)",
        L"ReportEvent(501,\"ctx\",null,2,3101)",
        L"ReportCompletion(\"7001\",1)",
        L"ReportEvent(501,\"ctx\",null,3,3101)",
    };
    size_t at = 0;
    for (const std::wstring& line : expected) {
        size_t found = calls.find(line + L"\n", at);
        if (found == std::wstring::npos) found = calls.find(line, at);
        ASSERT_NE(found, std::wstring::npos) << "missing or out of order: " << std::string(line.begin(), line.end());
        at = found + line.size();
    }
    EXPECT_EQ(CountOf(calls, L"GetActivityInfo(1001)"), 2) << "the reader and the window each fetch";
    EXPECT_EQ(CountPrefix(calls, L"QueryHistory(501,\"ctx\",3101)"), 1);
}

TEST_F(DetailWindowTest, AnActivityAlreadyReadIsNotReportedAgain)
{
    activity.m_bRead = 1;
    ASSERT_NE(Open(), nullptr);
    std::wstring calls = control().Calls();
    EXPECT_EQ(CountPrefix(calls, L"MarkRead("), 0);
    EXPECT_EQ(CountOf(calls, L"ReportEvent(501,\"ctx\",null,2,3101)"), 0);
    EXPECT_EQ(CountOf(calls, L"ReportCompletion(\"7001\",1)"), 1);
}

TEST_F(DetailWindowTest, HistoryIsMergedWithTheReadersRequirementQueries)
{
    auto* requirement = new CRequirement;
    requirement->m_nId = 21;
    requirement->m_nType = 2;
    requirement->m_strParams = L"{\"formName\":\"附表\"}";
    activity.m_lstRequirement.Add(requirement);
    auto* form = new CFormFileInfo;
    form->m_nId = 4;
    form->m_nRequirementId = 21;
    activity.m_lstForm.Add(form);
    auto* unknown = new CUploadHistoryInfo;
    unknown->m_nRequirementId = 999; // names no requirement of the activity
    unknown->m_nFileId = 70;
    auto* entry = new CUploadHistoryInfo;
    entry->m_nRequirementId = 21;
    entry->m_nFileId = 71;
    entry->m_strFileName = L"form-71.dat";
    BaseLib::CList<CUploadHistoryInfo> history;
    history.Add(unknown);
    history.Add(nullptr);
    history.Add(entry);
    control().SetHistory(&history, nullptr);

    ASSERT_NE(Open(), nullptr);
    std::wstring calls = control().Calls();
    EXPECT_EQ(CountOf(calls, L"UpdateFormFile({4,\"form-71.dat\"})"), 1) << std::string(calls.begin(), calls.end());
    EXPECT_EQ(CountPrefix(calls, L"AddUploadFile("), 0);
}

TEST_F(DetailWindowTest, ASkinWithoutARequiredControlClosesTheWindowSilently)
{
    struct Case {
        const char* control;
        std::string from, to;
        int windowFetches; // GetActivityInfo calls of the window before it gave up
    };
    const Case cases[] = {
        {"BtnClose", "name=\"BtnClose\"", "name=\"gone\"", 0},
        {"BtnMin", "name=\"BtnMin\"", "name=\"gone\"", 0},
        {"BtnMax", "name=\"BtnMax\"", "name=\"gone\"", 0},
        {"BtnReset", "name=\"BtnReset\"", "name=\"gone\"", 0},
        {"main_area of another class", "<TabLayout name=\"main_area\"", "<VerticalLayout name=\"main_area\"", 0},
        {"valid", "name=\"valid\"", "name=\"gone\"", 1},
        {"state", "name=\"state\"", "name=\"gone\"", 1},
        {"over", "name=\"over\"", "name=\"gone\"", 1},
        {"datetime", "name=\"datetime\"", "name=\"gone\"", 1},
        {"show", "name=\"show\"", "name=\"gone\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        std::string skin = s_fixture->OriginalSkin();
        size_t at = skin.find(c.from);
        ASSERT_NE(at, std::string::npos);
        s_fixture->WriteSkin(skin.replace(at, c.from.size(), c.to));
        control().Reset();
        control().SetActivity(activity);
        IReader* reader = NewReader();
        EXPECT_TRUE(reader->ShowActivity(L"host", 0, L"1001"));
        EXPECT_TRUE(PumpUntil([] { return DetailWindows().empty(); }));
        std::wstring calls = control().Calls();
        EXPECT_EQ(CountOf(calls, L"GetActivityInfo(1001)"), 1 + c.windowFetches);
        EXPECT_EQ(CountPrefix(calls, L"MarkRead("), 0);
        EXPECT_EQ(CountPrefix(calls, L"ReportCompletion("), 0);
        // The window's clean-up removed the registration: the same id opens again.
        s_fixture->WriteSkin(s_fixture->OriginalSkin());
        EXPECT_NE(Open(L"1001"), nullptr);
        TearDown();
    }
}

TEST_F(DetailWindowTest, AnUnreadableSkinOpensNoWindowAndLeavesNothingBehind)
{
    // Regression: a window whose creation failed half-way had already deleted itself in
    // its final message and was then deleted a second time by its creator.
    for (const char* skin : {"<Window><VerticalLayout>", "", "not xml at all"}) {
        SCOPED_TRACE(skin);
        s_fixture->WriteSkin(skin);
        control().SetActivity(activity);
        EXPECT_FALSE(NewReader()->ShowActivity(L"host", 0, L"1001"));
        EXPECT_TRUE(DetailWindows().empty());
    }
    s_fixture->WriteSkin(s_fixture->OriginalSkin());
    EXPECT_NE(Open(L"1001"), nullptr) << "nothing was registered for the failed attempts";
}

TEST_F(DetailWindowTest, AWindowWhoseOwnFetchFailsClosesWithoutAMessage)
{
    // The reader's fetch succeeds, the window's own one fails.
    static int fetches;
    fetches = 0;
    control().SetActivity(activity);
    control().SetHook(L"GetActivityInfo", [](const wchar_t*, void*, void*) { return ++fetches == 1; }, nullptr);
    IReader* reader = NewReader();
    EXPECT_TRUE(reader->ShowActivity(L"host", 0, L"1001"));
    EXPECT_TRUE(PumpUntil([] { return DetailWindows().empty(); }));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(CountPrefix(control().Calls(), L"MarkRead("), 0);
    EXPECT_TRUE(ThreadWindows(L"#32770").empty()) << "no message box";
}

TEST_F(DetailWindowTest, AChannelThatThrowsDuringSetUpClosesTheWindow)
{
    static int fetches;
    fetches = 0;
    control().SetActivity(activity);
    control().SetHook(L"GetActivityInfo", [](const wchar_t*, void*, void*) -> bool {
        if (++fetches == 2) throw std::runtime_error("the service failed");
        return true;
    }, nullptr);
    EXPECT_TRUE(NewReader()->ShowActivity(L"host", 0, L"1001"));
    EXPECT_TRUE(PumpUntil([] { return DetailWindows().empty(); }));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(CountPrefix(control().Calls(), L"MarkRead("), 0);
}

TEST_F(DetailWindowTest, AReaderReleasedWhileItsWindowIsOpenLeavesNothingBehind)
{
    IReader* reader = NewReader();
    HWND window = Open(L"1001", reader);
    ASSERT_NE(window, nullptr);
    Forget(reader);
    EXPECT_EQ(reader->Release(), 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));

    // The identifier is free again: a new reader fetches and opens its own window.
    int fetches = control().CallCount(L"GetActivityInfo");
    EXPECT_NE(Open(L"1001"), nullptr);
    EXPECT_EQ(control().CallCount(L"GetActivityInfo"), fetches + 2);
}

TEST_F(DetailWindowTest, ASecondActivityOnTheSameReaderReplacesItsWindow)
{
    IReader* reader = NewReader();
    HWND first = Open(L"1001", reader);
    ASSERT_NE(first, nullptr);
    HWND second = Open(L"1002", reader);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(first); }));
    EXPECT_TRUE(::IsWindow(second));

    // 1002 is still shown by the reader: another reader only brings it forward.
    int fetches = control().CallCount(L"GetActivityInfo");
    EXPECT_TRUE(NewReader()->ShowActivity(L"host", 0, L"1002"));
    EXPECT_EQ(control().CallCount(L"GetActivityInfo"), fetches);
    EXPECT_EQ(DetailWindows().size(), 1u);
    // 1001 went with the old window.
    EXPECT_NE(Open(L"1001"), nullptr);
    EXPECT_EQ(control().CallCount(L"GetActivityInfo"), fetches + 2);
}

TEST_F(DetailWindowTest, WindowButtonsMaximiseRestoreMinimiseAndClose)
{
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    CControlUI* maximize = Find(window, L"BtnMax");
    CControlUI* restore = Find(window, L"BtnReset");
    ASSERT_TRUE(maximize && restore);
    EXPECT_TRUE(maximize->IsVisible());
    EXPECT_FALSE(restore->IsVisible());

    ASSERT_TRUE(TestDriver::Click(window, L"BtnMax"));
    EXPECT_TRUE(PumpUntil([&] { return ::IsZoomed(window) != FALSE; }));
    EXPECT_FALSE(maximize->IsVisible());
    EXPECT_TRUE(restore->IsVisible());

    ASSERT_TRUE(TestDriver::Click(window, L"BtnReset"));
    EXPECT_TRUE(PumpUntil([&] { return !::IsZoomed(window); }));
    EXPECT_TRUE(maximize->IsVisible());
    EXPECT_FALSE(restore->IsVisible());

    ASSERT_TRUE(TestDriver::Click(window, L"BtnMin"));
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(window) != FALSE; }));
    EXPECT_TRUE(maximize->IsVisible()) << "a minimised window keeps its buttons";
    ::ShowWindow(window, SW_RESTORE);
    TestDriver::PumpPending();

    ASSERT_TRUE(TestDriver::Click(window, L"BtnClose"));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
}

TEST_F(DetailWindowTest, PageOptionsSelectTheirPages)
{
    activity.m_lstDownload.Add(new CDownLoadFileInfo);
    auto* feedback = new CFeedBackInfo;
    feedback->m_lstFile.Add(new CFeedBackFileInfo);
    activity.m_lstFeedBack.Add(feedback);
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    CControlUI* download = Find(window, L"taxpatch_f");
    CControlUI* feedbackOption = Find(window, L"feedback_f");
    ASSERT_TRUE(download->IsVisible());
    ASSERT_TRUE(feedbackOption->IsVisible());
    auto* area = static_cast<DuiLib::CTabLayoutUI*>(Find(window, L"main_area"));
    EXPECT_EQ(area->GetCurSel(), 0);
    ASSERT_TRUE(TestDriver::Click(window, L"feedback_f"));
    EXPECT_TRUE(PumpUntil([&] { return area->GetCurSel() == 1; }));
    ASSERT_TRUE(TestDriver::Click(window, L"taxpatch_f"));
    EXPECT_TRUE(PumpUntil([&] { return area->GetCurSel() == 0; }));
}

TEST_F(DetailWindowTest, HostileRecordsNeverBreakTheWindow)
{
    std::wstring huge(100000, L'长');
    activity.m_strTitle = huge.c_str();
    activity.m_strContent = huge.c_str();
    activity.m_strStartDate = L"2015-01-10T08:30:00+08:00";
    activity.m_lstDownload.Add(nullptr);
    activity.m_lstUpload.Add(nullptr);
    activity.m_lstForm.Add(nullptr);
    activity.m_lstRequirement.Add(nullptr);
    activity.m_lstFeedBack.Add(nullptr);
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(window, L"actTitle").size(), huge.size());
    EXPECT_EQ(TextOf(window, L"show").size(), huge.size());
    EXPECT_EQ(TextOf(window, L"datetime"), L"缺少有效起始时间和结束时间");
    ::UpdateWindow(window); // paints the huge texts once
    EXPECT_TRUE(::IsWindow(window));
}

namespace {

// Pixels in rc that are clearly red (the stamps' ink).
int CountRed(const TestDriver::CRenderedImage& image, const RECT& rc)
{
    int count = 0;
    for (int y = std::max(0L, rc.top); y < std::min<LONG>(image.Height(), rc.bottom); ++y) {
        for (int x = std::max(0L, rc.left); x < std::min<LONG>(image.Width(), rc.right); ++x) {
            DWORD rgb = image.At(x, y);
            int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            count += r > 150 && g < 140 && b < 140;
        }
    }
    return count;
}

} // namespace

TEST_F(DetailWindowTest, TheStampIsDrawnOnlyOnAnActivityThatIsNoLongerValid)
{
    const struct {
        const char* what;
        std::wstring end;
        bool valid;
        bool stamped;
    } cases[] = {
        {"valid", DayText(5), true, false},
        {"ended", DayText(-1), true, true},
        {"marked invalid", DayText(5), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        activity.m_strEndDate = c.end.c_str();
        activity.m_bValid = c.valid;
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        TestDriver::PumpPending();
        TestDriver::CRenderedImage image = TestDriver::Render(window);
        ASSERT_FALSE(image.IsEmpty());
        const RECT& over = Find(window, L"over")->GetPos();
        const RECT& valid = Find(window, L"valid")->GetPos();
        // The stamp control takes no room while hidden: look where it stands when shown.
        RECT stampArea{valid.right - 120, valid.top, valid.right, valid.bottom};
        int red = CountRed(image, c.stamped ? over : stampArea);
        if (c.stamped) EXPECT_GT(red, 60) << "the stamp's ink";
        else EXPECT_EQ(red, 0);
        // The empty state is drawn into the page area.
        const RECT& area = Find(window, L"main_area")->GetPos();
        EXPECT_GT(image.CountNot(area, 0xFFFFFF), 500);
        TearDown();
    }
}
