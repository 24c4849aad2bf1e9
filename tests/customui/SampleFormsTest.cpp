// The sample store's three forms, each filled with the keyboard, checked, saved, reopened
// and viewed read-only in a real window; a picture of each filled form goes to
// build/formshots/ for the documentation.
#include "TempFolder.h"
#include "FormHostWindow.h"
#include "TestUtil.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace DuiLib;

namespace {

using TestUtil::Utf8;

struct Step {
    const wchar_t* field; // "+group" clicks the group's "add a line"
    int row;              // -1 outside groups
    const wchar_t* text;  // typed; null clicks the cell (a check box)
};

struct Expected {
    const wchar_t* field;
    int row;
    const wchar_t* text;
};

// One row of the table below. The field and row in "bad" must also occur in "fill", because the
// test looks there for the good value to put back.
struct SampleForm {
    const wchar_t* folder;
    int cx, cy;
    std::vector<Step> fill;
    std::vector<Expected> expected; // after filling: computed, bound and typed values
    Step bad;                       // a wrong value typed afterwards
    const wchar_t* problem;         // what Validate says about it
};

// The result ends in a backslash, so a file name can be appended directly.
std::wstring SampleFolder(const wchar_t* name)
{
    return TestUtil::SampleStoreFolder() + L"\\local\\forms\\" + name + L"\\";
}

const SampleForm kForms[] = {
    {L"企业基础信息采集表", 860, 520,
     {{L"taxpayerName", -1, L"示例科技有限公司"}, {L"creditCode", -1, L"91310115MA1K4AB2XL"}, {L"regType", -1, L"私营有限责任公司"},
      {L"trade", -1, L"制造业"}, {L"foundDate", -1, L"2015-3-8"}, {L"regCapital", -1, L"500"}, {L"employees", -1, L"120"},
      {L"smallProfit", -1, nullptr}, {L"postcode", -1, L"200120"}, {L"address", -1, L"上海市浦东新区示例路 100 号"},
      {L"legalName", -1, L"王五"}, {L"legalPhone", -1, L"13812345678"}, {L"legalId", -1, L"11010519491231002X"},
      {L"contactName", -1, L"张会计"}, {L"contactPhone", -1, L"021-68881234"}},
     {{L"account", -1, L"demo-account"}, {L"tenant", -1, L"示例科技有限公司"}, {L"regType", -1, L"173"},
      {L"foundDate", -1, L"2015-03-08"}, {L"regCapital", -1, L"500.00"}, {L"accounting", -1, L"2"}, {L"smallProfit", -1, L"1"}},
     {L"creditCode", -1, L"91310115MA1K4AB2XA"}, L"统一社会信用代码: 统一社会信用代码的校验位不对"},
    {L"企业所得税季度预缴申报表", 860, 700,
     {{L"periodStart", -1, L"2026-07-01"}, {L"periodEnd", -1, L"2026-09-30"}, {L"income", -1, L"1200000"},
      {L"cost", -1, L"800000"}, {L"exempt", -1, L"10000"}, {L"prepaid", -1, L"50000"}},
     {{L"profit", -1, L"400000.00"}, {L"taxable", -1, L"390000.00"}, {L"rate", -1, L"0.25"}, {L"tax", -1, L"97500.00"},
      {L"payable", -1, L"47500.00"}, {L"method", -1, L"1"}},
     {L"prepaid", -1, L"100000"}, L"第12行 减: 本年实际已缴纳所得税额: 本期应补(退)所得税额不能为负"},
    {L"发票信息核对表", 920, 440,
     {{L"checkDate", -1, L"2026-10-15"}, {L"checker", -1, L"李四"}, {L"number", 0, L"04400123"}, {L"issued", 0, L"2026-09-01"},
      {L"seller", 0, L"示例供应商有限公司"}, {L"amount", 0, L"1000"}, {L"taxAmount", 0, L"130"}, {L"+invoices", 1, nullptr},
      {L"number", 1, L"04400124"}, {L"issued", 1, L"2026-09-05"}, {L"seller", 1, L"另一供应商"}, {L"amount", 1, L"500.5"},
      {L"taxAmount", 1, L"65.07"}, {L"result", 1, L"不符"}},
     {{L"total", 0, L"1130.00"}, {L"total", 1, L"565.57"}, {L"sumAmount", -1, L"1500.50"}, {L"sumTax", -1, L"195.07"},
      {L"sumTotal", -1, L"1695.57"}, {L"result", 0, L"1"}, {L"result", 1, L"2"}},
     {L"taxAmount", 0, L"2000"}, L"发票明细第1行 税额: 税额不能大于金额"},
};

// Runs once for each entry of kForms, with a fresh folder each time.
class SampleFormsTest : public ::testing::TestWithParam<SampleForm> {
protected:
    void SetUp() override
    {
        // A copy, so that saving never writes into the sources.
        const std::wstring from = SampleFolder(GetParam().folder);
        for (const wchar_t* name : {L"form.cll", L"form-definition.xml"}) {
            ASSERT_TRUE(::CopyFileW((from + name).c_str(), m_folder.File(name).c_str(), FALSE)) << Utf8(from + name);
        }
    }

    CFormContainer& Show(int kind, const std::wstring& data)
    {
        // The new window is built before the assignment destroys the old one. A form reference
        // from an earlier Show is dead after this line.
        m_window = std::make_unique<FormHostWindow>((m_folder.Path() + L"\\"));
        EXPECT_TRUE(m_window->Open(GetParam().cx, GetParam().cy));
        CFormContainer& form = m_window->Form();
        // Account and tenant are set before ShowForm loads the form, since the first sample
        // expects to find both in its fields.
        form.SetAccount(L"demo-account");
        form.SetTenant(L"示例科技有限公司");
        form.ShowForm(m_folder.File(L"form.cll").c_str(), kind, m_folder.File(data).c_str());
        form.SetFileForm(FormFileDefault);
        m_window->Relayout();
        return form;
    }

    void Do(const Step& step)
    {
        CFormContainer& form = m_window->Form();
        // The plus sign is cut off to build the button's name: "+invoices" clicks
        // "addline:invoices". The step's row is not used.
        if (step.field[0] == L'+') {
            ASSERT_TRUE(TestDriver::Click(m_window->Manager().FindControl((std::wstring(L"addline:") + (step.field + 1)).c_str())));
            return;
        }
        CControlUI* cell = form.FindFieldCell(step.field, step.row);
        ASSERT_TRUE(TestDriver::Click(cell)) << Utf8(step.field);
        // A check box is done after the click. The code below needs an editor with the focus.
        if (!step.text) return;
        HWND editor = form.GetEditorWindow();
        // The keys go straight to this window, so a click that failed to start editing must stop
        // the step here.
        ASSERT_EQ(::GetFocus(), editor) << Utf8(step.field);
        ::SendMessageW(editor, EM_SETSEL, 0, -1);
        // Characters are posted, not sent, so they wait in the queue in order and the Tab after
        // them leaves the cell only once the last one has arrived. Nothing reaches the editor
        // until PumpPending runs.
        for (const wchar_t* p = step.text; *p; ++p) ::PostMessageW(editor, WM_CHAR, *p, 1);
        ::PostMessageW(editor, WM_KEYDOWN, VK_TAB, 1);
        TestDriver::PumpPending();
    }

    std::wstring Value(const wchar_t* field, int row) { return m_window->Form().GetFieldText(field, row).GetData(); }

    TempFolder m_folder{L"quill-form-sample"};
    std::unique_ptr<FormHostWindow> m_window;
};

} // namespace

// The order matters: the form is refused while empty, accepted once filled, refused with the bad
// value and accepted again, and only then saved. The second half works on the saved file in a new
// window.
TEST_P(SampleFormsTest, FillCheckSaveReopenAndView)
{
    const SampleForm& sample = GetParam();
    CFormContainer& form = Show(FormShowNew, L"form-definition.xml");
    ASSERT_TRUE(form.IsFormLoaded()) << Utf8(form.GetErrorText().GetData());
    CDuiString message;
    EXPECT_FALSE(form.Validate(message)) << "an empty form lacks its required values";
    for (const Step& step : sample.fill) Do(step);
    // Read only after the last step, because computed fields depend on several typed ones.
    for (const Expected& e : sample.expected) EXPECT_EQ(Value(e.field, e.row), e.text) << Utf8(e.field);
    EXPECT_TRUE(form.Validate(message)) << Utf8(message.GetData());

    Do(sample.bad);
    EXPECT_FALSE(form.Validate(message));
    // Looks for the problem as a part of the message, which may hold more text around it.
    EXPECT_NE(std::wstring(message.GetData()).find(sample.problem), std::wstring::npos) << Utf8(message.GetData());
    Do({sample.bad.field, sample.bad.row, L""});
    // Put the good value back before saving.
    for (const Step& step : sample.fill)
        if (wcscmp(step.field, sample.bad.field) == 0 && step.row == sample.bad.row) Do(step);
    ASSERT_TRUE(form.Validate(message)) << Utf8(message.GetData());
    // Save gives a path, or an empty text on failure. Only the part after the last backslash goes
    // to Show, which puts the folder in front again. That call also replaces the window, so "form"
    // must not be used after it.
    const std::wstring saved = form.Save().GetData();
    ASSERT_FALSE(saved.empty()) << Utf8(form.GetErrorText().GetData());

    // Reopened to modify: every value is back, and the picture shows the filled form.
    CFormContainer& reopened = Show(FormShowData, saved.substr(saved.find_last_of(L'\\') + 1));
    ASSERT_TRUE(reopened.IsFormLoaded()) << Utf8(reopened.GetErrorText().GetData());
    // The same expectations as before saving, now read from the reloaded file, so a value that was
    // shown but not stored fails here.
    for (const Expected& e : sample.expected) EXPECT_EQ(Value(e.field, e.row), e.text) << Utf8(e.field);
    EXPECT_TRUE(reopened.Validate(message)) << Utf8(message.GetData());
    m_window->Relayout();
    // Lies beside the folder of the test program. Creating it may fail because it already exists,
    // which does no harm.
    const std::wstring shots = TestUtil::ExeFolder() + L"\\..\\formshots";
    ::CreateDirectoryW(shots.c_str(), nullptr);
    const std::wstring name = std::wstring(sample.folder);
    EXPECT_TRUE(TestDriver::Render(m_window->GetHWND()).SavePng((shots + L"\\" + name + L".png").c_str()));

    // Viewed read-only: nothing takes input.
    reopened.SetFormReadOnly();
    m_window->Relayout();
    // The null text makes Do return right after the click. With a text it would go on to demand an
    // editor with the focus, which a read-only form must not give.
    Do({sample.fill[0].field, sample.fill[0].row, nullptr});
    // Either outcome will do: no editor was ever created, or it exists but is hidden.
    EXPECT_TRUE(reopened.GetEditorWindow() == nullptr || !::IsWindowVisible(reopened.GetEditorWindow()));
    EXPECT_TRUE(TestDriver::Render(m_window->GetHWND()).SavePng((shots + L"\\" + name + L"-只读.png").c_str()));
}

// Tests are named by index because googletest allows only ASCII letters, digits and underscores in
// these names, and the folder names are Chinese.
INSTANTIATE_TEST_SUITE_P(SampleStore, SampleFormsTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<SampleForm>& info) { return std::to_string(info.index); });

// The sample store's reported quarterly return (the history of activity 1004) is a data
// file of the sample form: viewing it shows its values and recomputes the same lines.
TEST(SampleStoreDataTest, ReportedQuarterlyReturnOpensInItsForm)
{
    TempFolder folder(L"quill-form-reported");
    const std::wstring from = SampleFolder(L"企业所得税季度预缴申报表");
    for (const wchar_t* name : {L"form.cll", L"form-definition.xml"})
        ASSERT_TRUE(::CopyFileW((from + name).c_str(), folder.File(name).c_str(), FALSE));
    const std::wstring data = from + L"..\\..\\..\\files\\9001-季度预缴申报表数据.xml";
    // The copy drops the number in front of the name and lies beside the form's own two files.
    ASSERT_TRUE(::CopyFileW(data.c_str(), folder.File(L"季度预缴申报表数据.xml").c_str(), FALSE)) << Utf8(data);
    FormHostWindow window((folder.Path() + L"\\"));
    ASSERT_TRUE(window.Open(860, 700));
    window.Form().ShowForm(folder.File(L"form.cll").c_str(), FormShowData, folder.File(L"季度预缴申报表数据.xml").c_str());
    window.Form().SetFormReadOnly();
    ASSERT_TRUE(window.Form().IsFormLoaded()) << Utf8(window.Form().GetErrorText().GetData());
    EXPECT_EQ(std::wstring(window.Form().GetFieldText(L"payable").GetData()), L"30000.00");
    CDuiString message;
    EXPECT_TRUE(window.Form().Validate(message)) << Utf8(message.GetData());
}
