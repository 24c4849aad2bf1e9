// The form page and its rows as a user meets them: the real Quillbox.dll beside the reference
// channel over a temporary store, the real editing window, mouse clicks and key presses.
#include "FormDriver.h"
#include "ModalSteps.h"
#include "StoreFixture.h"
#include "TestDriver.h"
#include "TestForm.h"
#include "MsgBox/SMessageBoxEx.h"
#include "pages/FormDetail.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace StoreTest;
using DuiLib::CContainerUI;
using DuiLib::CControlUI;

namespace {

// One form record of the test activity.
struct FormRecord {
    int id;
    // Records that share a requirement count once when the user asks to fill in again: ids 1, 1, 2
    // and 3 give three new rows, not four.
    int requirementId;
    std::wstring name;
    std::wstring folder; // below the store's local\forms, or a whole folder text when it starts with '%' or is empty
    // 0 is shown as 未填写, 1 as 已填写未报送 and 2 as 已报送. The tests use no other value.
    int state = 0;
    // A bare name inside the form's own folder. Empty means that no data file is known, which can
    // go together with state 1, and a name with path parts is treated as empty by the page.
    std::wstring fileName;
    int fileId = 0;
    std::wstring serverRef;
};

// One requirement of the activity, written to the JSON in list order. Order counts, because a
// later entry of the same type overrides an earlier one. In these tests type 101 with "01" or "1"
// moves reporting from the rows to the page-wide button, and type 100 with "1" brings the notice
// about reporting again.
struct Switch {
    int type;
    const char* fileType;
};

// Turns text into a JSON string literal in UTF-8. Just the backslash and the double quote are
// escaped, so the text must hold no line breaks or other control characters.
std::string Quote(const std::wstring& text)
{
    std::string out = "\"";
    // Going byte by byte is sound for Chinese text: the bytes of a multi-byte UTF-8 character are
    // all above 0x7F, so none can be mistaken for a backslash or a quote.
    for (char c : Utf8(text.c_str())) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Gives the folder as the activity file holds it. 甲表 becomes %STORE%\local\forms\甲表, with its
// backslashes doubled by Quote. An empty folder stays empty, so a test can describe a form that
// has none.
std::string FolderText(const std::wstring& folder)
{
    if (folder.empty() || folder[0] == L'%') return Quote(folder);
    return Quote(L"%STORE%\\local\\forms\\" + folder);
}

// Builds the whole activity file. The task id 7030 is fixed here, and a test looks for it again in
// state.json as the key of the completion code. Forms keep the order given, while the page shows
// rows still to be done first, so a row index can differ from an index in forms.
std::string ActivityJson(const std::vector<FormRecord>& forms, const std::vector<Switch>& switches, bool valid)
{
    std::string json = "{\"title\": \"表单报送\", \"startDate\": \"2026-01-01\", \"endDate\": \"\", \"content\": \"请填写表单\","
                       "\"taskId\": 7030, \"contextId\": 530, \"contextText\": \"测试企业\", \"contextCode\": 3130,"
                       "\"valid\": " + std::string(valid ? "true" : "false") + ", \"forms\": [";
    for (size_t i = 0; i < forms.size(); ++i) {
        const FormRecord& f = forms[i];
        // The std::string around the second piece is needed: the comma choice is a plain pointer,
        // and two pointers cannot be added.
        json += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(f.id) +
                ", \"requirementId\": " + std::to_string(f.requirementId) + ", \"displayName\": " + Quote(f.name) +
                ", \"formFolder\": " + FolderText(f.folder) + ", \"state\": " + std::to_string(f.state) +
                ", \"fileName\": " + Quote(f.fileName) + ", \"fileId\": " + std::to_string(f.fileId) +
                ", \"serverRef\": " + Quote(f.serverRef) + "}";
    }
    json += "], \"requirements\": [";
    for (size_t i = 0; i < switches.size(); ++i) {
        // Requirement entries get ids of their own from 90 up. They are not the requirementId
        // values of the forms.
        json += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(90 + i) + ", \"type\": " +
                std::to_string(switches[i].type) + ", \"params\": {\"fileType\": \"" + switches[i].fileType + "\"}}";
    }
    return json + "]}";
}

class FormPageTest : public StoreFixture {
protected:
    static void SetUpTestSuite()
    {
        // Kept for the whole suite: DuiLib's resource path follows the plug-in's module.
        PluginLibrary plugin = PluginLibrary::InFolder(ExeFolder());
        // The entry point is fetched while the library object still holds the module. Release then
        // hands the module to s_plugin, so the end of this function does not unload it.
        s_getReader = plugin.GetReaderEntry();
        s_plugin = plugin.Release();
        ASSERT_NE(s_plugin, nullptr);
        ASSERT_NE(s_getReader, nullptr);
    }

    void SetUp() override
    {
        // The base comes first because the paths below are built from the store folder it
        // prepares.
        StoreFixture::SetUp();
        MakeFolder(StorePath(L"local"));
        MakeFolder(StorePath(L"local\\forms"));
        WriteStore(L"account.json", "{\"account\": \"acc-1\", \"tenant\": \"ten-1\"}");
        // These three folders get a usable template and definition. A test that needs a missing or
        // damaged form makes its own folder or names one that does not exist.
        for (const wchar_t* name : {L"甲表", L"乙表", L"丙表"}) ASSERT_TRUE(TestForm::WriteFormFolder(FormFolder(name)));
    }

    // Tests that go through several cases call this and SetUp themselves between cases, so it has
    // to work more than once per test.
    void TearDown() override
    {
        // Answers still queued are dropped first, or one left over could act on a window of the
        // next case.
        TestDriver::CancelAnswers();
        if (m_pReader) m_pReader->Release();
        // Cleared so that a second TearDown without a Show in between, as after the last pass of a
        // loop, does not release the reader twice.
        m_pReader = nullptr;
        // Show finds its window by class name alone, so the old window must be gone before another
        // activity is opened.
        EXPECT_TRUE(TestDriver::PumpUntil([] { return ::FindWindowW(TestUtil::kDetailWindowClass, nullptr) == nullptr; }));
        StoreFixture::TearDown();
    }

    std::wstring FormFolder(const std::wstring& name) const { return StorePath(L"local\\forms\\" + name); }

    // Writes activity 1030 and shows it; the window once its form list has its rows.
    HWND Open(const std::vector<FormRecord>& forms, const std::vector<Switch>& switches = {}, bool valid = true)
    {
        WriteStore(L"activities\\1030.json", ActivityJson(forms, switches, valid));
        return Show(L"1030");
    }

    // Shows an activity of the store; the window once its form list has its rows.
    HWND Show(const wchar_t* id)
    {
        // Call this once between SetUp and TearDown: a second call would replace the pointer that
        // TearDown releases.
        m_pReader = s_getReader();
        EXPECT_TRUE(m_pReader->ShowActivity(L"host", 0, id));
        m_hWnd = ::FindWindowW(TestUtil::kDetailWindowClass, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        if (CControlUI* tab = TestDriver::FindControl(m_hWnd, L"fillform_f")) TestDriver::Click(tab);
        // A row can be in the list before it has a size, and clicks need a laid-out position. The
        // first row's width stands for the whole list.
        EXPECT_TRUE(TestDriver::PumpUntil([this] {
            CControlUI* row = RowCount() > 0 ? Row(0) : nullptr;
            return row != nullptr && row->GetPos().right > row->GetPos().left;
        })) << "no rows laid out";
        return m_hWnd;
    }

    DuiLib::CListUI* List() const
    {
        return static_cast<DuiLib::CListUI*>(TestDriver::FindControl(m_hWnd, L"PlayerTables"));
    }
    int RowCount() const { return List() ? List()->GetCount() : 0; }
    // The index must be below RowCount: unlike RowCount, this does not allow for a missing list.
    CContainerUI* Row(int i) const { return static_cast<CContainerUI*>(List()->GetItemAt(i)); }
    // Column 0 holds the form's name, column 1 its state text and column 3 the container of the
    // action buttons.
    std::wstring Column(int i, int column) const { return Row(i)->GetItemAt(column)->GetText().GetData(); }
    std::wstring Name(int i) const { return Column(i, 0); }
    std::wstring State(int i) const { return Column(i, 1); }
    FormDetail* Detail(int i) const { return static_cast<FormDetail*>(Row(i)->GetInterface(L"FormDetail")); }
    // The names of the row's action buttons, in order, joined by spaces.
    std::wstring Buttons(int i) const
    {
        auto* actions = static_cast<CContainerUI*>(Row(i)->GetItemAt(3));
        std::wstring names;
        for (int b = 0; b < actions->GetCount(); ++b) names += (b ? L" " : L"") + std::wstring(actions->GetItemAt(b)->GetName());
        return names;
    }
    // Null when the row does not offer the action, which tests also use to check that a button is
    // absent.
    CControlUI* Button(int i, const wchar_t* name) const
    {
        auto* actions = static_cast<CContainerUI*>(Row(i)->GetItemAt(3));
        for (int b = 0; b < actions->GetCount(); ++b)
            if (actions->GetItemAt(b)->GetName() == name) return actions->GetItemAt(b);
        return nullptr;
    }
    // A missing button is recorded as a failure and gives false instead of a click on null. If the
    // action opens a modal window, the click does not return until that window closes, so its
    // answer must be queued beforehand.
    bool ClickRow(int i, const wchar_t* name)
    {
        CControlUI* button = Button(i, name);
        EXPECT_NE(button, nullptr) << Utf8(name);
        return button != nullptr && TestDriver::Click(button);
    }
    CControlUI* Control(const wchar_t* name) const { return TestDriver::FindControl(m_hWnd, name); }

    // Queues the editing window's answer: act runs inside it once its form has loaded.
    void AnswerEditor(const std::function<void(HWND)>& act)
    {
        // act is captured by value because it runs after this function has returned. What act
        // itself captures by reference must live until the click that opens the window has
        // returned.
        TestDriver::AnswerNextWindow(FormDriver::IsEditingWindow, [act](HWND h) {
            EXPECT_TRUE(FormDriver::WaitForForm(h));
            act(h);
        });
    }
    // Fills income and cost in the editing window and confirms it.
    void AnswerEditorWithValues(const wchar_t* income, const wchar_t* cost)
    {
        AnswerEditor([income, cost](HWND h) {
            EXPECT_TRUE(FormDriver::TypeInto(h, L"income", income));
            FormDriver::PressTab(h);
            EXPECT_TRUE(FormDriver::TypeInto(h, L"cost", cost));
            // Leaving the cost cell makes the form check and take over its value before OK is
            // pressed.
            FormDriver::PressTab(h);
            EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
        });
    }
    // Queues an answer to the next message box of the message box library.
    void AnswerBox(int result = SMB_OK) { TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(result, &m_boxes)); }

    // The sample store of the source tree over this test's store folder.
    bool CopySampleStore() const { return !TestUtil::CopySampleStore(m_strStore); }

    // The service's own record of form states and completion codes, read afresh on each call, so
    // it shows what the last action left behind.
    std::string StateJson() const { return ReadOrEmpty(StorePath(L"state.json")); }
    // The files the service has received. An empty result is how the tests show that nothing was
    // sent.
    std::vector<std::wstring> ServiceFiles() const { return FileNames(StorePath(L"files")); }

    static HMODULE s_plugin;
    static GetReaderFn s_getReader;
    IReader* m_pReader = nullptr;
    HWND m_hWnd = nullptr;
    // Texts of the answered message boxes, oldest first. They add up over the whole test and are
    // not cleared by TearDown, so later checks use back() or the size.
    std::vector<std::wstring> m_boxes;
};

HMODULE FormPageTest::s_plugin = nullptr;
GetReaderFn FormPageTest::s_getReader = nullptr;

// Takes one form through its whole life: not filled, filled, modified, previewed and reported.
// Each step relies on the file and state left by the one before.
TEST_F(FormPageTest, FillModifyPreviewAndReportOneForm)
{
    Open({{301, 13, L"甲表", L"甲表"}});
    EXPECT_EQ(State(0), L"未填写");
    EXPECT_EQ(Buttons(0), L"fillform");

    AnswerEditorWithValues(L"1000", L"400");
    ASSERT_TRUE(ClickRow(0, L"fillform"));
    // Shows that the editing window really appeared and took the queued answer. Without it, a
    // click that opened nothing would be noticed later and less clearly.
    ASSERT_TRUE(TestDriver::AllAnswered());
    EXPECT_EQ(State(0), L"已填写未报送");
    EXPECT_EQ(Buttons(0), L"modify preview upload");
    // The page chooses the file name, so it is kept here to check that modify writes the same file
    // and that the report sends it.
    const std::wstring file = Detail(0)->GetInfo().m_strFileName.GetData();
    ASSERT_FALSE(file.empty());
    const std::wstring saved = Join(FormFolder(L"甲表"), file);
    // The typed 1000 is stored with two decimals, as 1000.00.
    EXPECT_NE(ReadOrEmpty(saved).find(">1000.00<"), std::string::npos);
    // The service knows where the data lies and that the form is filled.
    EXPECT_NE(StateJson().find(Utf8(file.c_str())), std::string::npos) << StateJson();
    EXPECT_NE(StateJson().find("\"2:301\""), std::string::npos) << StateJson();
    const std::string log = ReadOrEmpty(m_strLog);
    EXPECT_NE(log.find("FormDetail::UpdateFile"), std::string::npos) << log;
    EXPECT_NE(log.find("id=301,state=1"), std::string::npos) << log;
    EXPECT_EQ(log.find("acc-1"), std::string::npos) << "the account is never logged";

    // Modify writes the same file again.
    std::wstring profitSeen;
    AnswerEditor([&](HWND h) {
        profitSeen = FormDriver::FieldText(h, L"profit");
        EXPECT_TRUE(FormDriver::TypeInto(h, L"cost", L"100"));
        FormDriver::PressTab(h);
        EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
    });
    ASSERT_TRUE(ClickRow(0, L"modify"));
    // Read before the cost is changed: 1000 income less 400 cost gives 600.00, so the saved values
    // were loaded and the computed field was filled from them.
    EXPECT_EQ(profitSeen, L"600.00");
    EXPECT_EQ(std::wstring(Detail(0)->GetInfo().m_strFileName.GetData()), file);
    EXPECT_NE(ReadOrEmpty(saved).find(">100.00<"), std::string::npos);

    // Preview shows it read-only and keeps the state.
    bool okVisible = true;
    AnswerEditor([&](HWND h) {
        okVisible = TestDriver::FindControl(h, L"BtnOk")->IsVisible();
        EXPECT_TRUE(TestDriver::Click(h, L"closebtn"));
    });
    ASSERT_TRUE(ClickRow(0, L"preview"));
    // okVisible starts as true, so this also fails if the answer never ran.
    EXPECT_FALSE(okVisible);
    EXPECT_EQ(State(0), L"已填写未报送");

    // Report it: the service receives the very file the form saved.
    ASSERT_TRUE(ClickRow(0, L"upload"));
    EXPECT_EQ(State(0), L"已报送");
    EXPECT_EQ(Buttons(0), L"lookup");
    const std::vector<std::wstring> received = ServiceFiles();
    ASSERT_EQ(received.size(), 1u);
    // Compared byte for byte, so the file must reach the service without being written anew.
    EXPECT_EQ(ReadOrEmpty(StorePath(L"files\\" + received[0])), ReadOrEmpty(saved));
    EXPECT_NE(StateJson().find("\"state\" : 2"), std::string::npos) << StateJson();
    // The activity is done now (the service's completion code 1).
    EXPECT_NE(StateJson().find("\"7030\" : 1"), std::string::npos) << StateJson();
    EXPECT_TRUE(m_boxes.empty());
}

// Each case opens the same two forms with other requirements and checks which buttons, rows and
// notices result. The second form is reported in every case.
TEST_F(FormPageTest, TheRequirementSwitchesSetButtonsRowsAndNotice)
{
    const struct {
        const char* what;
        std::vector<Switch> switches;
        // Whether the first form is reported too. It then has state 2 instead of 1, and nothing is
        // left to be done.
        bool allReported;
        // rowsHaveUpload is compared just for cases with an open row, since a reported row offers
        // lookup in place of upload. In the cases with allReported its value has no effect.
        bool reportAllVisible, reportAllEnabled, rowsHaveUpload, reportedEnabled, notice;
    } cases[] = {
        {"no requirement", {}, false, false, true, true, true, false},
        {"101 with 01", {{101, "01"}}, false, true, true, false, true, false},
        {"101 with 2", {{101, "2"}}, false, false, true, true, true, false},
        {"100 with 1, some open", {{100, "1"}}, false, false, true, true, false, false},
        {"100 with 1, all reported at opening", {{100, "1"}}, true, false, false, true, false, true},
        {"a later 101 overrides", {{101, "01"}, {101, "3"}}, false, false, true, true, true, false},
        // Nothing left to send: the page-wide report waits, disabled, whether or not reporting
        // again is offered.
        {"101 with 01, all reported at opening", {{101, "01"}}, true, true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("1", "0"));
        Open({{301, 13, L"甲表", L"甲表", c.allReported ? 2 : 1, L"a.xml"}, {302, 14, L"乙表", L"乙表", 2, L"b.xml"}},
             c.switches);
        // Rows still to be done first.
        EXPECT_EQ(Name(0), L"甲表");
        EXPECT_EQ(Control(L"BtnUpload")->IsVisible(), c.reportAllVisible);
        EXPECT_EQ(Control(L"BtnUpload")->IsEnabled(), c.reportAllEnabled);
        if (!c.allReported) {
            EXPECT_EQ(Button(0, L"upload") != nullptr, c.rowsHaveUpload);
        }
        EXPECT_EQ(Row(1)->IsEnabled(), c.reportedEnabled);
        EXPECT_EQ(Button(1, L"lookup")->IsEnabled(), c.reportedEnabled);
        EXPECT_EQ(Control(L"reupall")->IsVisible(), c.notice);
        // The button for filling in again does not exist at all without the notice, so its
        // presence is checked and not its visibility.
        EXPECT_EQ(Control(L"refillform") != nullptr, c.notice);
        // Gives the next case a new store and window. The SetUp after the last case leaves a state
        // that the framework's own TearDown can take down.
        TearDown();
        SetUp();
    }
}

// One row in each state, in an activity that is closed. The page-wide report stays hidden although
// requirement 101 with 01 would show it in a valid activity.
TEST_F(FormPageTest, AnActivityNoLongerValidOnlyShowsFilledForms)
{
    WriteBytes(Join(FormFolder(L"乙表"), L"b.xml"), TestForm::DataFile("80", "30"));
    Open({{301, 13, L"甲表", L"甲表", 0}, {302, 14, L"乙表", L"乙表", 1, L"b.xml"}, {303, 15, L"丙表", L"丙表", 2, L"c.xml"}},
         {{101, "01"}}, false);
    EXPECT_EQ(Buttons(0), L"");
    EXPECT_EQ(Buttons(1), L"lookup");
    // In a valid activity a reported row has lookup; here it has no button.
    EXPECT_EQ(Buttons(2), L"");
    EXPECT_FALSE(Control(L"BtnUpload")->IsVisible());
    // A filled form that was never reported has nothing to fetch: it opens at once.
    std::wstring profit;
    AnswerEditor([&](HWND h) {
        profit = FormDriver::FieldText(h, L"profit");
        EXPECT_FALSE(TestDriver::FindControl(h, L"BtnOk")->IsVisible());
        EXPECT_TRUE(TestDriver::Click(h, L"closebtn"));
    });
    ASSERT_TRUE(ClickRow(1, L"lookup"));
    // 80 income less 30 cost, computed from the local file b.xml.
    EXPECT_EQ(profit, L"50.00");
    EXPECT_EQ(State(1), L"已填写未报送");
}

// Follows the page-wide report through four rounds: refused for an unfilled row, sent for the rows
// with data, refused for a row without data, and finally complete. Row 3 uses the folder of row 1,
// so two forms share one template.
TEST_F(FormPageTest, ReportAllRefusesAnUnfilledRowAndMovesOnlyTheSentRows)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    WriteBytes(Join(FormFolder(L"丙表"), L"c.xml"), TestForm::DataFile("30", "3"));
    const std::vector<FormRecord> forms = {
        {301, 13, L"甲表", L"甲表", 1, L"a.xml"},
        {302, 14, L"乙表", L"乙表", 0},
        {303, 15, L"丙表", L"丙表", 1, L"c.xml"},
        {304, 16, L"丁表", L"乙表", 1}, // filled, says the service, but no data file is known
    };
    Open(forms, {{101, "01"}});
    ASSERT_TRUE(Control(L"BtnUpload")->IsVisible());
    EXPECT_EQ(Buttons(0), L"modify preview");
    AnswerBox();
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    ASSERT_TRUE(TestDriver::AllAnswered());
    // Comparing the whole list also proves that there was exactly one box. Rows 0 and 2 had data
    // ready, and yet nothing was sent: one unfilled row stops the whole report.
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"您有未填写表单"});
    EXPECT_TRUE(ServiceFiles().empty());
    EXPECT_TRUE(Control(L"BtnUpload")->IsEnabled());

    // A preview of the form without data shows the definition's defaults; the definition
    // does not become the form's data file, so it is never reported.
    AnswerEditor([](HWND h) { EXPECT_TRUE(TestDriver::Click(h, L"closebtn")); });
    ASSERT_TRUE(ClickRow(3, L"preview"));
    // The row is filled according to its state, but its file name must stay empty after the
    // preview, as the name decides what is sent.
    EXPECT_EQ(Detail(3)->GetInfo().m_strFileName.GetLength(), 0);

    // With the unfilled row filled, the two rows with data files are sent.
    AnswerEditorWithValues(L"20", L"2");
    ASSERT_TRUE(ClickRow(1, L"fillform"));
    ASSERT_EQ(State(1), L"已填写未报送");
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    // The files of rows 0 and 2 and the one row 1 has just saved make three.
    EXPECT_EQ(ServiceFiles().size(), 3u);
    EXPECT_EQ(State(0), L"已报送");
    EXPECT_EQ(State(1), L"已报送");
    EXPECT_EQ(State(2), L"已报送");
    // Nothing was sent for this one, so it is not reported; the page-wide report stays, as
    // rows in batch mode have no report of their own.
    EXPECT_EQ(State(3), L"已填写未报送");
    EXPECT_TRUE(Control(L"BtnUpload")->IsVisible());
    EXPECT_TRUE(Control(L"BtnUpload")->IsEnabled());
    // Still the one box of the first attempt: leaving out row 3 while others are sent is not
    // announced.
    EXPECT_EQ(m_boxes.size(), 1u);

    // With nothing to send it says the form is not filled, and sends nothing.
    AnswerBox();
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    EXPECT_EQ(m_boxes.back(), L"您有未填写表单");
    EXPECT_EQ(ServiceFiles().size(), 3u);

    // Once it has data it goes, and then there is nothing left to report.
    AnswerEditorWithValues(L"40", L"4");
    ASSERT_TRUE(ClickRow(3, L"modify"));
    ASSERT_FALSE(Detail(3)->GetInfo().m_strFileName.IsEmpty());
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    EXPECT_EQ(State(3), L"已报送");
    EXPECT_EQ(ServiceFiles().size(), 4u) << "the reported forms were not sent again";
    // After a report that leaves nothing open the button disappears. When an activity is opened
    // with everything reported, it is visible but disabled instead.
    EXPECT_FALSE(Control(L"BtnUpload")->IsVisible());
    EXPECT_EQ(m_boxes.size(), 2u);
}

// A single report breaks during the transfer. The row must stay open, and the service must keep
// neither a file nor a history entry.
TEST_F(FormPageTest, AFailedReportKeepsTheStateAndSaysSo)
{
    // The 4096 spaces lift this file above the limit of 1024 bytes set below, so the report of row
    // 0 is the one that breaks.
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1") + std::string(4096, ' '));
    WriteBytes(Join(FormFolder(L"乙表"), L"b.xml"), TestForm::DataFile("20", "2"));
    // Every write fails once it reaches this size: the first file goes, the second breaks.
    WriteSettings("{\"failAfterBytes\": 1024}");
    Open({{301, 13, L"甲表", L"甲表", 1, L"a.xml"}, {302, 14, L"乙表", L"乙表", 1, L"b.xml"}}, {{100, "1"}});

    AnswerBox();
    // Row 1 is still open, so the notice was not there at opening. If it is visible afterwards,
    // this click brought it.
    ASSERT_TRUE(ClickRow(0, L"upload"));
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"上报失败，请重试"});
    EXPECT_EQ(State(0), L"已填写未报送");
    // The re-report notice comes whatever the outcome.
    EXPECT_TRUE(Control(L"reupall")->IsVisible());
    EXPECT_TRUE(ServiceFiles().empty());
    EXPECT_FALSE(Exists(StorePath(L"history.json")));
    // Neither form started as reported, so a state of 2 could have come from the failed report
    // alone.
    EXPECT_EQ(StateJson().find("\"state\" : 2"), std::string::npos) << StateJson();
}

TEST_F(FormPageTest, AReportThatFailsHalfWayReportsNothing)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    WriteBytes(Join(FormFolder(L"乙表"), L"b.xml"), TestForm::DataFile("20", "2") + std::string(4096, ' '));
    WriteSettings("{\"failAfterBytes\": 1024}");
    Open({{301, 13, L"甲表", L"甲表", 1, L"a.xml"}, {302, 14, L"乙表", L"乙表", 1, L"b.xml"}}, {{101, "1"}});
    AnswerBox();
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    ASSERT_TRUE(TestDriver::AllAnswered());
    // Said as a single report says it.
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"上报失败，请重试"});
    EXPECT_EQ(State(0), L"已填写未报送");
    EXPECT_EQ(State(1), L"已填写未报送");
    EXPECT_TRUE(Control(L"BtnUpload")->IsEnabled());
    EXPECT_TRUE(ServiceFiles().empty());
    EXPECT_FALSE(Exists(StorePath(L"history.json")));
}

TEST_F(FormPageTest, ReportAllSendsReportedFormsOnlyThroughARefill)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    WriteBytes(Join(FormFolder(L"乙表"), L"b.xml"), TestForm::DataFile("20", "2"));
    // Without reporting again, the reported row stays enabled: it is still not sent.
    Open({{301, 13, L"甲表", L"甲表", 2, L"a.xml"}, {302, 14, L"乙表", L"乙表", 1, L"b.xml"}}, {{101, "01"}});
    // Open rows come first, so row 1 is the reported 甲表 and row 0 is 乙表, although the list above
    // names them the other way round.
    ASSERT_TRUE(Row(1)->IsEnabled());
    ASSERT_TRUE(TestDriver::Click(Control(L"BtnUpload")));
    ASSERT_EQ(ServiceFiles().size(), 1u);
    // The content tells which form was sent: 20 and 2 are the values of 乙表.
    EXPECT_EQ(ReadOrEmpty(StorePath(L"files\\" + ServiceFiles()[0])), TestForm::DataFile("20", "2"));
    EXPECT_EQ(State(0), L"已报送");
    EXPECT_FALSE(Control(L"BtnUpload")->IsVisible());
    EXPECT_TRUE(m_boxes.empty());
}

// The same reported form and requirement in a valid activity would show the notice and its button.
TEST_F(FormPageTest, AClosedActivityOffersNoReportingAgain)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    Open({{301, 13, L"甲表", L"甲表", 2, L"a.xml"}}, {{100, "1"}}, false);
    EXPECT_FALSE(Control(L"reupall")->IsVisible());
    EXPECT_EQ(Control(L"refillform"), nullptr) << "its new rows could be neither filled nor reported";
}

TEST_F(FormPageTest, RefillIsIgnoredWhileATransferHoldsARecord)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    WriteBytes(Join(FormFolder(L"乙表"), L"b.xml"), TestForm::DataFile("20", "2"));
    Open({{301, 13, L"甲表", L"甲表", 1, L"a.xml"}, {302, 14, L"乙表", L"乙表", 1, L"b.xml"}}, {{100, "1"}});
    ASSERT_TRUE(ClickRow(0, L"upload"));
    ASSERT_NE(Control(L"refillform"), nullptr) << "offered after every single report";

    // The second report runs long enough to press "重新填写" while it runs.
    WriteSettings("{\"transferDelayMs\": 600}");
    bool pressed = false;
    // This step runs inside the modal loop of the report started below. It returns false until the
    // progress window is visible, so it is tried again, and true once it has pressed the button.
    ModalSteps during([&] {
        HWND progress = ::FindWindowW(kProgressWindowClass, nullptr);
        if (progress == nullptr || !::IsWindowVisible(progress)) return false;
        // Should the page ask for confirmation after all, the question is answered with yes and
        // noted. A refill would then go through and show in m_boxes and in the row count. The 1500
        // ms limit lets the answer lapse when no question comes.
        TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_YES, &m_boxes), 1500);
        pressed = TestDriver::Click(Control(L"refillform"));
        return true;
    });
    // Taken before the report starts, to be compared once it has ended. Neither row has been
    // through a refill, so the age of row 0 serves for row 1 as well.
    const int rows = RowCount();
    const int age = Detail(0)->GetInfo().m_nRefillAge;
    ASSERT_TRUE(ClickRow(1, L"upload"));
    ASSERT_TRUE(during.Done());
    EXPECT_TRUE(pressed);
    // Nothing was asked or changed: the record the transfer held came back as it went.
    TestDriver::PumpUntil([] { return TestDriver::PendingAnswers() == 0; }, 3000);
    TestDriver::CancelAnswers();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(RowCount(), rows);
    EXPECT_EQ(Detail(1)->GetInfo().m_nRefillAge, age);
    EXPECT_EQ(State(1), L"已报送");
    EXPECT_TRUE(Control(L"refillform")->IsEnabled());
}

// Three kinds of modal window over the activity window go through the same check: the editing
// window, the progress of a report and a message box.
TEST_F(FormPageTest, TheActivityWindowTakesNoInputWhileItsModalWindowsRun)
{
    WriteBytes(Join(FormFolder(L"甲表"), L"a.xml"), TestForm::DataFile("10", "1"));
    // A folder without a template makes fillform show a message box instead of the editing window.
    MakeFolder(FormFolder(L"空表"));
    // Keeps the progress window open long enough to be examined.
    WriteSettings("{\"transferDelayMs\": 300}");
    Open({{301, 13, L"甲表", L"甲表", 1, L"a.xml"}, {302, 14, L"空表", L"空表"}});
    const auto isProgress = [](HWND h) { return TestDriver::FindControl(h, L"progress") != nullptr; };
    // The order of the cases matters: modify on row 0 must come before upload, because a reported
    // row no longer offers modify. The progress window needs no answer, as it closes when the
    // transfer ends.
    const struct {
        const char* what;
        TestDriver::WindowPredicate isModal;
        TestDriver::WindowAction answer;
        int row;
        const wchar_t* action;
    } cases[] = {
        {"the editing window", FormDriver::IsEditingWindow, TestDriver::ClickControl(L"closebtn"), 0, L"modify"},
        {"the progress window", isProgress, [](HWND) {}, 0, L"upload"},
        {"a message box", TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_OK, &m_boxes), 1, L"fillform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::ExpectOwnedModal(m_hWnd, c.isModal, c.answer, [&] { return ClickRow(c.row, c.action); });
    }
    EXPECT_EQ(State(0), L"已报送");
}

TEST_F(FormPageTest, AReportedFormOpensReadOnlyFetchingItsDataOnlyWhenMissing)
{
    const std::string data = TestForm::DataFile("70", "20");
    // The service's copy gives a profit of 70 - 20 = 50, while the local copy written below gives
    // 90 - 20 = 70, so the profit shown tells which one was opened.
    WriteStore(L"files\\9001-甲.xml", data);
    const std::vector<FormRecord> forms = {{301, 13, L"甲表", L"甲表", 2, L"甲.xml", 9001, L"9001-甲.xml"}};
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "data file present" : "data file missing");
        const std::wstring local = Join(FormFolder(L"甲表"), L"甲.xml");
        // A local copy that differs from the service's shows which one the window got.
        if (present) WriteBytes(local, TestForm::DataFile("90", "20"));
        else DeleteFileW(local.c_str());
        Open(forms);
        std::wstring profit;
        bool okVisible = true;
        AnswerEditor([&](HWND h) {
            profit = FormDriver::FieldText(h, L"profit");
            okVisible = TestDriver::FindControl(h, L"BtnOk")->IsVisible();
            EXPECT_TRUE(TestDriver::Click(h, L"BtnCancel"));
        });
        ASSERT_TRUE(ClickRow(0, L"lookup"));
        ASSERT_TRUE(TestDriver::AllAnswered());
        EXPECT_FALSE(okVisible);
        EXPECT_EQ(profit, present ? L"70.00" : L"50.00");
        // An existing local file is left as it was. A missing one has been fetched and now lies in
        // the form's folder with the service's content.
        EXPECT_EQ(ReadOrEmpty(local), present ? TestForm::DataFile("90", "20") : data);
        TearDown();
        SetUp();
        // SetUp starts a new store, so the service's file has to be put there again for the next
        // pass.
        WriteStore(L"files\\9001-甲.xml", data);
    }
}

TEST_F(FormPageTest, RefillAddsOneNewRowPerRequirementOnTopEachTime)
{
    std::vector<FormRecord> forms = {
        {301, 1, L"甲表", L"甲表", 2, L"a.xml"},
        {302, 1, L"甲表副本", L"甲表", 2, L"a2.xml"},
        {303, 2, L"乙表", L"乙表", 2, L"b.xml"},
        {304, 3, L"丙表", L"丙表", 2, L"c.xml"},
    };
    const std::string reported = TestForm::DataFile("30", "3");
    WriteBytes(Join(FormFolder(L"丙表"), L"c.xml"), reported);
    Open(forms, {{100, "1"}});
    ASSERT_NE(Control(L"refillform"), nullptr);
    EXPECT_EQ(RowCount(), 4);

    AnswerBox(SMB_NO);
    ASSERT_TRUE(TestDriver::Click(Control(L"refillform")));
    EXPECT_EQ(RowCount(), 4) << "a refill not confirmed changes nothing";

    AnswerBox(SMB_YES);
    ASSERT_TRUE(TestDriver::Click(Control(L"refillform")));
    EXPECT_EQ(m_boxes.back(), L"确定要重复上报表单吗 ？");
    // The four rows cover requirements 1, 1, 2 and 3, so three rows are added: 4 + 3 = 7. They
    // stand on top in reverse order of the requirements, and requirement 1 takes the name of its
    // first form, not of 甲表副本.
    ASSERT_EQ(RowCount(), 7);
    EXPECT_EQ(Name(0), L"丙表");
    EXPECT_EQ(Name(1), L"乙表");
    EXPECT_EQ(Name(2), L"甲表");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(State(i), L"未填写");
        // A new row has no record id yet. It can still be filled and reported, as the steps below
        // do with row 0.
        EXPECT_EQ(Detail(i)->GetInfo().m_nId, 0);
        EXPECT_EQ(Detail(i)->GetInfo().m_nRefillAge, 0);
        EXPECT_EQ(Detail(i)->GetInfo().m_strFileName.GetLength(), 0) << "a new form has no data yet";
    }
    // The age counts the refills since a row was added: the four original rows go from 0 to 1,
    // while the new ones start at 0.
    for (int i = 3; i < 7; ++i) EXPECT_EQ(Detail(i)->GetInfo().m_nRefillAge, 1);
    // One refill per report: the button stays disabled until another report brings the notice
    // back.
    EXPECT_FALSE(Control(L"refillform")->IsEnabled());
    EXPECT_TRUE(Control(L"BtnUpload")->IsEnabled());

    // Fill and report the newest row: the notice comes back with a new button.
    AnswerEditorWithValues(L"5", L"1");
    ASSERT_TRUE(ClickRow(0, L"fillform"));
    // The new form's data is a file of its own: the reported form's data stays as reported.
    EXPECT_NE(std::wstring(Detail(0)->GetInfo().m_strFileName.GetData()), L"c.xml");
    EXPECT_EQ(ReadOrEmpty(Join(FormFolder(L"丙表"), L"c.xml")), reported);
    ASSERT_TRUE(ClickRow(0, L"upload"));
    ASSERT_TRUE(Control(L"refillform")->IsEnabled());
    AnswerBox(SMB_YES);
    ASSERT_TRUE(TestDriver::Click(Control(L"refillform")));
    // Again one row per requirement, 7 + 3 = 10, although each requirement now has several rows.
    ASSERT_EQ(RowCount(), 10);
    EXPECT_EQ(Name(0), L"丙表");
    for (int i = 3; i < 6; ++i) EXPECT_EQ(Detail(i)->GetInfo().m_nRefillAge, 1);
    // The original four have been through both refills, and the three rows above them through one.
    for (int i = 6; i < 10; ++i) EXPECT_EQ(Detail(i)->GetInfo().m_nRefillAge, 2);
}

TEST_F(FormPageTest, MissingOrDamagedTemplatesAndForeignNamesAreRefused)
{
    MakeFolder(FormFolder(L"空表"));
    MakeFolder(FormFolder(L"坏表"));
    // The template breaks off in the middle of a tag. The definition beside it is the good one, so
    // the error must come from the template.
    WriteBytes(Join(FormFolder(L"坏表"), L"form.cll"), "<form-template version=\"1\" form=\"QF1\"><sec");
    WriteBytes(Join(FormFolder(L"坏表"), L"form-definition.xml"), TestForm::kDefinition);
    // From local\forms\甲表 the name ..\..\secret.xml leads to exactly this file. As it exists, the
    // refusal below cannot be due to a missing file.
    WriteBytes(StorePath(L"local\\secret.xml"), "not the form's");
    Open({
        {301, 1, L"空文件夹", L"空表"},
        {302, 2, L"无文件夹", L"不存在"},
        {303, 3, L"无表单文件夹", L""},
        {304, 4, L"坏模板", L"坏表"},
        {305, 5, L"外部文件名", L"甲表", 1, L"..\\..\\secret.xml"},
    });
    // An empty folder, a folder that does not exist and an empty folder text all give the same
    // message, and no editing window opens.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(Utf8(Name(i).c_str()));
        AnswerBox();
        ASSERT_TRUE(ClickRow(i, L"fillform"));
        EXPECT_EQ(m_boxes.back(), L"模板文件丢失。");
        EXPECT_EQ(State(i), L"未填写");
    }

    // A damaged template says why in the form area; nothing is saved.
    std::wstring error;
    AnswerEditor([&](HWND h) {
        error = FormDriver::FormOf(h)->GetErrorText().GetData();
        EXPECT_TRUE(TestDriver::Click(h, L"BtnCancel"));
    });
    ASSERT_TRUE(ClickRow(3, L"fillform"));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(State(3), L"未填写");
    // Just the template and the definition written above: no data file was added.
    EXPECT_EQ(FileNames(FormFolder(L"坏表")).size(), 2u);

    // A data file name with path parts is no data file: nothing outside the folder is sent.
    EXPECT_EQ(std::wstring(Detail(4)->GetInfo().m_strFileName.GetData()), L"");
    AnswerBox();
    ASSERT_TRUE(ClickRow(4, L"upload"));
    EXPECT_EQ(m_boxes.back(), L"上报失败，请重试");
    EXPECT_TRUE(ServiceFiles().empty());
    EXPECT_EQ(StateJson().find("secret"), std::string::npos);
}

TEST_F(FormPageTest, TheSampleFormActivitiesShowEveryStateAndBothSwitches)
{
    ASSERT_TRUE(CopySampleStore());
    // Show is used and not Open, because Open would write its own 1030.json over the sample.
    Show(L"1030");
    ASSERT_EQ(RowCount(), 3);
    EXPECT_EQ(State(0) + L"," + State(1) + L"," + State(2), L"未填写,已填写未报送,已报送");
    EXPECT_EQ(Buttons(1), L"modify preview upload");
    EXPECT_FALSE(Control(L"BtnUpload")->IsVisible());
    // The reported form's data comes from the service on first view; the sample data loads.
    std::wstring error = L"<not shown>", total;
    AnswerEditor([&](HWND h) {
        error = FormDriver::FormOf(h)->GetErrorText().GetData();
        total = FormDriver::FieldText(h, L"sumTotal");
        EXPECT_TRUE(TestDriver::Click(h, L"closebtn"));
    });
    ASSERT_TRUE(ClickRow(2, L"lookup"));
    EXPECT_EQ(error, L"");
    EXPECT_EQ(total, L"17375.00");
    TearDown();
    SetUp();
    ASSERT_TRUE(CopySampleStore());

    Show(L"1031");
    EXPECT_FALSE(Row(0)->IsEnabled());
    EXPECT_TRUE(Control(L"reupall")->IsVisible());
    ASSERT_NE(Control(L"refillform"), nullptr);
    TearDown();
    SetUp();
    ASSERT_TRUE(CopySampleStore());

    Show(L"1032");
    EXPECT_TRUE(Control(L"BtnUpload")->IsVisible());
    EXPECT_EQ(Buttons(1), L"modify preview");
    // The filled sample data passes its form's checks: modify saves it unchanged in meaning.
    AnswerEditor([&](HWND h) { EXPECT_TRUE(TestDriver::Click(h, L"BtnOk")); });
    // The editing window is confirmed without typing, so any check that the sample data failed
    // would show here.
    ASSERT_TRUE(ClickRow(2, L"modify"));
    EXPECT_EQ(State(2), L"已填写未报送");
    EXPECT_EQ(std::wstring(Detail(2)->GetInfo().m_strFileName.GetData()), L"发票信息核对表-待报送.xml");
}

TEST_F(FormPageTest, FiveHundredRowsOpenAndCount)
{
    std::vector<FormRecord> forms;
    // The states run 0, 1, 2 in turn. Of 500 forms, 167 are unfilled, 167 filled and 166 reported,
    // which leaves 334 open rows at indexes 0 to 333.
    for (int i = 0; i < 500; ++i) forms.push_back({1000 + i, i, L"表" + std::to_wstring(i), L"甲表", i % 3 == 2 ? 2 : i % 3});
    const DWORD start = ::GetTickCount();
    Open(forms);
    EXPECT_EQ(RowCount(), 500);
    // The open ones first.
    EXPECT_EQ(Name(0), L"表0");
    // Open rows keep the order of the list and are not grouped by state: 表498 is at 332 and 表499
    // at 333, and the first reported form, 表2, follows at 334.
    EXPECT_EQ(State(332), L"未填写");
    EXPECT_EQ(State(333), L"已填写未报送");
    EXPECT_EQ(State(334), L"已报送");
    EXPECT_EQ(Name(334), L"表2");
    // A generous limit against opening times that grow out of hand, not a measure of speed. The
    // unsigned difference stays right even if the tick count wraps in between.
    EXPECT_LT(::GetTickCount() - start, 30000u);
}

} // namespace
