// The form editing window with the real form container, over the reference channel (for the
// account) and a form folder of the test's own, driven with mouse and keyboard messages.
#include "FormDriver.h"
#include "StoreFixture.h"
#include "TestForm.h"
#include "ModalSteps.h"
#include "TestDriver.h"
#include "pages/CVozadizWnd.h"
#include <functional>
#include <vector>

using namespace StoreTest;
using FormDriver::FieldText;
using FormDriver::FormOf;
using FormDriver::TypeInto;

namespace {

// Checks the form window from outside: by its result code, its paths, its controls and the files
// it leaves on disk. SetUp writes an account file and a form folder before every test. Tests that
// show the window pass a lambda to Run, which queues it for the next editing window and then
// blocks in the modal loop. The lambda copies what it sees into locals of the test, most of which
// are compared once the loop has ended. The other tests only construct a window and look at the
// paths it derives.
class FormWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        WriteStore(L"account.json", "{\"account\": \"acc-1\", \"tenant\": \"ten-1\"}");
        m_strFolder = Join(m_strLocal, L"测试表");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // half-written folder.
        ASSERT_TRUE(TestForm::WriteFormFolder(m_strFolder));
    }
    void TearDown() override
    {
        // Drops answers that a failed test left queued; their lambdas refer to locals of that
        // test, which are gone by now.
        TestDriver::CancelAnswers();
        StoreFixture::TearDown();
    }

    // Runs the window modally; act runs once inside its loop, after the form has loaded.
    int Run(CVozadizWnd& window, const std::function<void(HWND)>& act)
    {
        EXPECT_NE(window.GetHWND(), nullptr);
        // Queued before ShowModal, because that call returns only when the window has closed.
        TestDriver::AnswerNextWindow(FormDriver::IsEditingWindow, [act](HWND h) {
            EXPECT_TRUE(FormDriver::WaitForForm(h));
            act(h);
        });
        // A window that nothing answered is closed, so a fault fails the test instead of hanging it.
        const DWORD start = ::GetTickCount();
        HWND hWnd = window.GetHWND();
        ModalSteps watchdog([&] {
            // The unsigned subtraction stays right when the tick counter wraps: a start of
            // 0xFFFFFFF0 and a current count of 0x10 give 32 ms.
            if (::GetTickCount() - start < 20000) return false;
            for (HWND each : TestDriver::TopLevelWindows()) {
                wchar_t name[64] = L"";
                ::GetClassNameW(each, name, 64);
                // A message box disables its owner, so an editing window listed as not enabled
                // points to a box still open in front of it.
                ADD_FAILURE() << "still open: " << Utf8(name) << " visible " << ::IsWindowVisible(each)
                              << " enabled " << ::IsWindowEnabled(each);
            }
            TestDriver::CancelAnswers();
            ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
            return true;
        }, 200);
        const int result = static_cast<int>(window.ShowModal());
        // Fails a run whose window closed before its steps or an expected message box had their
        // turn.
        EXPECT_TRUE(TestDriver::AllAnswered());
        return result;
    }

    std::wstring Path(const wchar_t* name) const { return Join(m_strFolder, name); }

    // The two template files are never written; Save puts data beside them.
    void ExpectTemplatesUnchanged() const
    {
        // The whole text is compared, so even a rewrite that changed only whitespace would fail.
        EXPECT_EQ(ReadOrEmpty(Path(L"form.cll")), TestForm::kTemplate);
        EXPECT_EQ(ReadOrEmpty(Path(L"form-definition.xml")), TestForm::kDefinition);
    }

    std::wstring m_strFolder;
};

TEST_F(FormWindowTest, FillComputesWhileTypingAndOkSavesANewDataFile)
{
    CVozadizWnd window(m_strFolder.c_str(), L"", kFormWindowFill);
    EXPECT_EQ(std::wstring(window.GetDataPath()), Path(L"form-definition.xml"));
    std::wstring profit, account;
    const int result = Run(window, [&](HWND h) {
        // The channel service's account reaches the form when the window sets it up.
        account = FieldText(h, L"account");
        // A fatal assertion in here leaves only the lambda, not the test. The window then stays
        // open until the watchdog in Run closes it.
        ASSERT_TRUE(TypeInto(h, L"income", L"1200.5"));
        FormDriver::PressTab(h);
        ASSERT_TRUE(TypeInto(h, L"cost", L"200"));
        FormDriver::PressTab(h);
        // Has to be read before OK is clicked, while the window and its controls still exist.
        profit = FieldText(h, L"profit");
        EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
    });
    EXPECT_EQ(result, kFormWindowSaved);
    // The definition computes profit as income - cost: 1200.5 - 200 = 1000.50, shown with two
    // decimals.
    EXPECT_EQ(profit, L"1000.50");
    EXPECT_EQ(account, L"acc-1");
    const std::wstring saved = window.GetDataPath().GetData();
    // rfind from position 0 can match only at the start, so a result of 0 means the path begins
    // with the folder and a separator.
    EXPECT_EQ(saved.rfind(m_strFolder + L"\\", 0), 0u) << Utf8(saved.c_str());
    EXPECT_NE(saved, Path(L"form-definition.xml"));
    const std::string data = ReadOrEmpty(saved);
    EXPECT_NE(data.find("form=\"QF1\""), std::string::npos) << data;
    // The typed 1200.5 is stored with two decimals. The angle brackets tie the match to the whole
    // text of an element.
    EXPECT_NE(data.find(">1200.50<"), std::string::npos) << data;
    ExpectTemplatesUnchanged();
}

TEST_F(FormWindowTest, OkWithABadValueShowsTheProblemAndKeepsTheWindow)
{
    // Then the window is closed without OK in each of the two ways.
    for (const wchar_t* close : {L"BtnCancel", L"closebtn"}) {
        SCOPED_TRACE(Utf8(close));
        CVozadizWnd window(m_strFolder.c_str(), L"", kFormWindowFill);
        std::wstring boxText, boxCaption;
        bool stillOpen = false;
        const int result = Run(window, [&](HWND h) {
            ASSERT_TRUE(TypeInto(h, L"cost", L"-5"));
            FormDriver::PressTab(h);
            TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), [&](HWND box) {
                wchar_t caption[64] = L"";
                ::GetWindowTextW(box, caption, 64);
                boxCaption = caption;
                // The static control with the message.
                HWND text = ::FindWindowExW(box, nullptr, L"Static", nullptr);
                while (text && ::GetWindowTextLengthW(text) == 0) text = ::FindWindowExW(box, text, L"Static", nullptr);
                wchar_t message[512] = L"";
                // If no static control has text, boxText stays empty and the checks on it fail
                // after the loop.
                if (text) ::GetWindowTextW(text, message, 512);
                boxText = message;
                TestDriver::PressButton(IDOK)(box);
            });
            EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
            EXPECT_TRUE(TestDriver::PumpUntil([] { return TestDriver::PendingAnswers() == 0; }));
            // Handles what is still queued after the box, so a window that wrongly closed itself
            // would be gone before stillOpen is read.
            TestDriver::PumpPending();
            stillOpen = ::IsWindowVisible(h) != FALSE;
            EXPECT_TRUE(TestDriver::Click(h, close));
        });
        EXPECT_EQ(result, kFormWindowCanceled);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxCaption, L"输入检查失败");
        EXPECT_NE(boxText.find(L"第1行 营业收入"), std::wstring::npos) << Utf8(boxText.c_str());
        EXPECT_NE(boxText.find(L"第2行 营业成本"), std::wstring::npos) << Utf8(boxText.c_str());
        EXPECT_EQ(std::wstring(window.GetDataPath()), Path(L"form-definition.xml"));
        // Exactly the two template files remain, so the refused save left no data file behind. The
        // extra parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(FileNames(m_strFolder), (std::vector<std::wstring>{L"form-definition.xml", L"form.cll"}));
    }
}

TEST_F(FormWindowTest, ModifyShowsTheSavedValuesAndWritesThemBackInPlace)
{
    ASSERT_TRUE(TestForm::WriteText(Path(L"数据.xml"), TestForm::DataFile("500", "200")));
    CVozadizWnd window(m_strFolder.c_str(), L"数据.xml", kFormWindowModify);
    std::wstring before, after;
    const int result = Run(window, [&](HWND h) {
        // The data file holds no profit, so this value is computed on loading: 500 - 200 = 300.00.
        // With income 900 it becomes 700.00.
        before = FieldText(h, L"profit");
        ASSERT_TRUE(TypeInto(h, L"income", L"900"));
        FormDriver::PressTab(h);
        after = FieldText(h, L"profit");
        EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
    });
    EXPECT_EQ(result, kFormWindowSaved);
    EXPECT_EQ(before, L"300.00");
    EXPECT_EQ(after, L"700.00");
    // Unlike a new form, a modified one keeps its file name when it is saved.
    EXPECT_EQ(std::wstring(window.GetDataPath()), Path(L"数据.xml"));
    EXPECT_NE(ReadOrEmpty(Path(L"数据.xml")).find(">900.00<"), std::string::npos);
    ExpectTemplatesUnchanged();
}

TEST_F(FormWindowTest, ASaveThatFailsKeepsTheWindowAndTheInput)
{
    // Closing with 1 here used to hand the row an empty path that it took for a saved form.
    const std::string saved = TestForm::DataFile("500", "200");
    ASSERT_TRUE(TestForm::WriteText(Path(L"数据.xml"), saved));
    CVozadizWnd window(m_strFolder.c_str(), L"数据.xml", kFormWindowModify);
    std::wstring caption, income;
    const int result = Run(window, [&](HWND h) {
        ASSERT_TRUE(TypeInto(h, L"income", L"900"));
        FormDriver::PressTab(h);
        {
            // Another program holds the data file open, so it cannot be replaced.
            Handles::unique_file holder(::CreateFileW(Path(L"数据.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            // Share mode 0 refuses every other open of the file while holder lives. The click and
            // the wait for the box must stay inside this block, or the save could succeed.
            ASSERT_TRUE(holder);
            TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), [&](HWND box) {
                wchar_t text[64] = L"";
                ::GetWindowTextW(box, text, 64);
                caption = text;
                TestDriver::PressButton(IDOK)(box);
            });
            EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
            EXPECT_TRUE(TestDriver::PumpUntil([] { return TestDriver::PendingAnswers() == 0; }));
            TestDriver::PumpPending();
        }
        income = FieldText(h, L"income");
        EXPECT_TRUE(TestDriver::Click(h, L"BtnCancel"));
    });
    EXPECT_EQ(result, kFormWindowCanceled);
    EXPECT_EQ(caption, L"保存失败");
    EXPECT_EQ(income, L"900.00");
    EXPECT_EQ(std::wstring(window.GetDataPath()), Path(L"数据.xml"));
    // The old content must survive the failed save byte for byte.
    EXPECT_EQ(ReadOrEmpty(Path(L"数据.xml")), saved);
}

TEST_F(FormWindowTest, ReadOnlyHidesOkAndLeavesTheFormsInputUnforwarded)
{
    const std::string saved = TestForm::DataFile("500", "200");
    ASSERT_TRUE(TestForm::WriteText(Path(L"数据.xml"), saved));
    CVozadizWnd window(m_strFolder.c_str(), L"数据.xml", kFormWindowReadOnly);
    bool okVisible = true;
    std::wstring profit;
    const int result = Run(window, [&](HWND h) {
        okVisible = TestDriver::FindControl(h, L"BtnOk")->IsVisible();
        CFormContainer* form = FormOf(h);
        EXPECT_TRUE(form->IsFormReadOnly());
        // Were the container to take input again, its cells would post their messages; the
        // window must not hand them back, so no value and no computed line changes.
        form->SetFormReadOnly(false);
        EXPECT_TRUE(TypeInto(h, L"income", L"900"));
        FormDriver::PressTab(h);
        // Lets the messages posted by the cells be handled before profit is read. Without this the
        // check could pass even if the window forwarded them.
        TestDriver::PumpPending();
        profit = FieldText(h, L"profit");
        EXPECT_TRUE(TestDriver::Click(h, L"closebtn"));
    });
    EXPECT_EQ(result, kFormWindowCanceled);
    EXPECT_FALSE(okVisible);
    // Had the edit been forwarded, this would be 900 - 200 = 700.00.
    EXPECT_EQ(profit, L"300.00");
    EXPECT_EQ(std::wstring(window.GetDataPath()), Path(L"数据.xml"));
    EXPECT_EQ(ReadOrEmpty(Path(L"数据.xml")), saved);
}

TEST_F(FormWindowTest, BothPathsJoinTheFolderWithOneSeparator)
{
    // A trailing backslash or slash is not doubled, and forward slashes stay as given. An empty
    // folder leaves both paths empty, even with a data name.
    const struct {
        const wchar_t* folder;
        const wchar_t* data;
        const wchar_t* templatePath;
        const wchar_t* dataPath;
    } cases[] = {
        {L"C:\\f", L"", L"C:\\f\\form.cll", L"C:\\f\\form-definition.xml"},
        {L"C:\\f\\", L"a.xml", L"C:\\f\\form.cll", L"C:\\f\\a.xml"},
        {L"C:/f/", L"a.xml", L"C:/f/form.cll", L"C:/f/a.xml"},
        {L"", L"a.xml", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.folder));
        CVozadizWnd window(c.folder, c.data, kFormWindowFill);
        EXPECT_EQ(std::wstring(window.GetTemplatePath()), c.templatePath);
        EXPECT_EQ(std::wstring(window.GetDataPath()), c.dataPath);
    }
}

// The window used to join any data file name to the folder, so "..\\outside.xml" was read and
// written outside it. A name that its own ResolveFilePath refuses leaves the data path empty.
TEST_F(FormWindowTest, DataFileNamesOutsideTheFolderAreRefused)
{
    // The second name goes one level down and two up, so a check for a leading ".." alone would
    // miss it. The colon after a file name selects an NTFS stream, and NUL is a device.
    for (const wchar_t* name : {L"..\\outside.xml", L"sub\\..\\..\\outside.xml", L"C:\\outside.xml", L"\\outside.xml",
                                L"outside.xml:stream", L"NUL"}) {
        CVozadizWnd window(m_strFolder.c_str(), name, kFormWindowModify);
        EXPECT_TRUE(window.GetDataPath().IsEmpty()) << Utf8(name);
    }
    // Filled in and saved, such a form lands inside the folder and nothing is written outside.
    const std::vector<std::wstring> outside = FileNames(m_strLocal);
    // m_strLocal is the parent of the form folder, where this name would land, so its listing is
    // taken before the run and compared afterwards.
    CVozadizWnd window(m_strFolder.c_str(), L"..\\new-outside.xml", kFormWindowFill);
    const int result = Run(window, [&](HWND h) {
        // Income is the only required field, so this one value is enough for the save to pass the
        // input check.
        ASSERT_TRUE(TypeInto(h, L"income", L"10"));
        FormDriver::PressTab(h);
        EXPECT_TRUE(TestDriver::Click(h, L"BtnOk"));
    });
    EXPECT_EQ(result, kFormWindowSaved);
    const std::wstring saved = window.GetDataPath().GetData();
    EXPECT_EQ(saved.rfind(m_strFolder + L"\\", 0), 0u) << Utf8(saved.c_str());
    EXPECT_EQ(FileNames(m_strLocal), outside);
    ExpectTemplatesUnchanged();
}

TEST_F(FormWindowTest, OnlyNamesInsideTheFormFolderResolve)
{
    CVozadizWnd window(L"C:\\forms\\f", L"", kFormWindowFill);
    // Subfolders are allowed as long as the path stays inside. C:a.xml has no leading separator,
    // yet it is relative to the current directory of drive C, not to the form folder.
    const struct {
        const wchar_t* name;
        const wchar_t* path;
    } cases[] = {
        {L"form-definition.xml", L"C:\\forms\\f\\form-definition.xml"},
        {L"data\\a.xml", L"C:\\forms\\f\\data\\a.xml"},
        {L"..\\a.xml", L""},
        {L"data\\..\\..\\a.xml", L""},
        {L"C:\\a.xml", L""},
        {L"C:a.xml", L""},
        {L"\\a.xml", L""},
        {L"\\\\server\\share\\a.xml", L""},
        {L"a.xml:stream", L""},
        {L"NUL", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        // Starts with text so that a refused name has to clear the output; a call that merely left
        // it alone would fail.
        DuiLib::CDuiString path(L"left over");
        window.ResolveFilePath(c.name, path);
        EXPECT_EQ(std::wstring(path.GetData()), c.path) << Utf8(c.name);
    }
}

} // namespace
