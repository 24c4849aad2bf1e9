// The form container in a real window, used as a taxpayer does: keys typed into the cell
// editor, Tab and Shift+Tab, computed lines, the check before saving, saving and reopening.
#include "FormHostWindow.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include <gtest/gtest.h>

using namespace DuiLib;

namespace {

using TestUtil::Utf8;

const char* kTemplate = R"xml(<?xml version="1.0" encoding="utf-8"?>
<form-template version="1" form="demo" title="演示表">
  <columns>
    <column role="line" title="行次" width="50"/><column title="项目" width="200"/>
    <column title="本期金额" width="180"/><column role="unit" title="单位" width="50"/>
  </columns>
  <section title="一、基本情况">
    <line no="1"><cell text="纳税人名称"/><cell field="name"/></line>
    <line no="2" unit="元"><cell text="营业收入"/><cell field="income"/></line>
    <line no="3" unit="元"><cell text="营业成本"/><cell field="cost"/></line>
    <line no="4" unit="元"><cell text="利润总额"/><cell field="profit"/></line>
    <line no="5"><cell text="行业"/><cell field="trade"/></line>
    <line no="6"><cell text="小型微利企业"/><cell field="small"/></line>
  </section>
  <section title="二、发票明细">
    <columns><column role="line" title="序号" width="50"/><column title="发票号码" width="200"/><column title="金额" width="180"/></columns>
    <repeat group="inv"><line><cell field="number"/><cell field="amount"/></line></repeat>
    <line no="7"><cell text="发票金额合计"/><cell field="total"/></line>
  </section>
</form-template>
)xml";

// Profit and total are computed and take no input. The group starts with one line and may hold one
// to three, the limits the add and remove test runs into.
const char* kDefinition = R"xml(<?xml version="1.0" encoding="utf-8"?>
<form-definition version="1" id="demo" form-version="1" title="演示表">
  <field id="name" label="纳税人名称" required="true" maxlength="40"/>
  <field id="income" label="营业收入" type="amount" required="true" min="0"/>
  <field id="cost" label="营业成本" type="amount" min="0"/>
  <field id="profit" label="利润总额" type="amount" formula="L2 - L3"/>
  <field id="trade" label="行业" type="choice"><option value="A">农业</option><option value="C">制造业</option></field>
  <field id="small" label="小型微利企业" type="check"/>
  <group id="inv" label="发票明细" rows="1" min-rows="1" max-rows="3">
    <field id="number" label="发票号码" format="digits"/>
    <field id="amount" label="金额" type="amount" min="0"/>
  </group>
  <field id="total" label="发票金额合计" type="amount" formula="SUM(inv.amount)"/>
</form-definition>
)xml";

class FormContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both files are written anew on each call, so a test may call SetUp again to undo its
        // changes to them; other files in the folder stay.
        m_folder.WriteFile(L"form.cll", kTemplate);
        m_folder.WriteFile(L"form-definition.xml", kDefinition);
    }
    // Closes the window while the folder with its files still exists.
    void TearDown() override { m_window.reset(); }

    // Opens the window and shows the form; data names a file of the folder ("" for none).
    CFormContainer& Show(int kind, const std::wstring& data = L"form-definition.xml", int cx = 720, int cy = 480)
    {
        // Replaces any earlier window together with its form and cells, so pointers and references
        // from a previous Show are dead afterwards.
        m_window = std::make_unique<FormHostWindow>((m_folder.Path() + L"\\"));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(m_window->Open(cx, cy));
        CFormContainer& form = m_window->Form();
        form.SetAccount(L"demo-account");
        form.SetTenant(L"示例科技有限公司");
        form.ShowForm(m_folder.File(L"form.cll").c_str(), kind, data.empty() ? L"" : m_folder.File(data).c_str());
        form.SetFileForm(FormFileDefault);
        // Cells need their positions before a test can click them.
        m_window->Relayout();
        return form;
    }
    CFormContainer& Form() { return m_window->Form(); }
    // Row -1 stands for a field outside a group; lines of a group count from 0. The result is null
    // when the form shows no such cell.
    CControlUI* Cell(const wchar_t* field, int row = -1) { return Form().FindFieldCell(field, row); }
    CControlUI* Focused() { return m_window->Manager().GetFocus(); }

    // Clicks a cell and types text into its editor with keyboard messages, as the keyboard does.
    void Type(const wchar_t* field, const std::wstring& text, int row = -1)
    {
        // A failed assertion here ends only Type, so the calling test continues with the cell
        // unchanged.
        ASSERT_TRUE(TestDriver::Click(Cell(field, row))) << "cell " << field;
        HWND editor = Form().GetEditorWindow();
        ASSERT_TRUE(editor && ::GetFocus() == editor) << "the editor took the focus";
        // What was there is replaced, as after a double click that selects it.
        ::SendMessageW(editor, EM_SETSEL, 0, -1);
        // The first character replaces the selection. An empty text posts nothing and therefore
        // leaves the old content in place.
        for (wchar_t ch : text) ::PostMessageW(editor, WM_CHAR, ch, 1);
        TestDriver::PumpPending();
    }
    void Key(UINT vk, bool shift = false)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        // A posted key message does not change the thread's key state, so Shift has to be set by
        // hand; 0x80 marks a key as down.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::PostMessageW(::GetFocus() ? ::GetFocus() : m_window->GetHWND(), WM_KEYDOWN, vk, 1);
        // The key must be handled before Shift is released below, or Shift+Tab would arrive as a
        // plain Tab.
        TestDriver::PumpPending();
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }
    // Value is what the form holds and Shown is what the cell displays; they can differ, as with a
    // choice whose option text is not its value. A missing cell shows as "?".
    std::wstring Value(const wchar_t* field, int row = -1) { return Form().GetFieldText(field, row).GetData(); }
    std::wstring Shown(const wchar_t* field, int row = -1) { return Cell(field, row) ? Cell(field, row)->GetText().GetData() : L"?"; }

    TempFolder m_folder{L"quill-form-container"};
    // Declared after the folder, so it would also be destroyed before it.
    std::unique_ptr<FormHostWindow> m_window;
};

} // namespace

TEST_F(FormContainerTest, TypedValuesRecomputeTheLinesThatDependOnThem)
{
    Show(FormShowNew);
    ASSERT_TRUE(Form().IsFormLoaded()) << Form().GetErrorText().GetData();
    EXPECT_EQ(Form().GetFormTitle(), L"演示表");
    Type(L"name", L"示例科技有限公司");
    Type(L"income", L"1200.5");
    EXPECT_EQ(Value(L"name"), L"示例科技有限公司") << "Chinese text arrives whole";
    // Cost is still empty and counts as zero in L2 - L3, giving 1200.50.
    EXPECT_EQ(Value(L"profit"), L"1200.50");
    EXPECT_EQ(Shown(L"profit"), L"1200.50") << "the computed cell shows the new value at once";
    Type(L"cost", L"200");
    // 1200.5 - 200, recomputed while the cost cell still has the focus.
    EXPECT_EQ(Shown(L"profit"), L"1000.50");
    Key(VK_TAB);
    EXPECT_EQ(Shown(L"cost"), L"200.00") << "leaving a cell shows its value the field's way";
    EXPECT_GT(m_window->m_nNotified, 0);
}

TEST_F(FormContainerTest, TabAndShiftTabWalkTheInputCellsOnly)
{
    Show(FormShowNew);
    ASSERT_TRUE(TestDriver::Click(Cell(L"income")));
    Key(VK_TAB);
    EXPECT_EQ(Focused(), Cell(L"cost"));
    Key(VK_TAB);
    EXPECT_EQ(Focused(), Cell(L"trade")) << "the computed line is skipped";
    // Two steps back from trade: the first reaches cost, since profit is skipped in this direction
    // as well, and the second income.
    Key(VK_TAB, true);
    Key(VK_TAB, true);
    EXPECT_EQ(Focused(), Cell(L"income"));
    EXPECT_EQ(::GetFocus(), Form().GetEditorWindow());
}

TEST_F(FormContainerTest, ChecksAndChoicesChangeWithClicksAndKeys)
{
    Show(FormShowNew);
    ASSERT_TRUE(TestDriver::Click(Cell(L"small")));
    // The click that focuses a check also switches it, from the empty start value to 1.
    EXPECT_EQ(Value(L"small"), L"1");
    Key(VK_SPACE);
    EXPECT_EQ(Value(L"small"), L"0");
    // The option's text is typed, not its value C; the form translates it by the time the cell is
    // left.
    Type(L"trade", L"制造业");
    Key(VK_TAB);
    EXPECT_EQ(Value(L"trade"), L"C") << "a choice typed as its text keeps its value";
}

TEST_F(FormContainerTest, ValidateNamesLineAndLabelAndFocusesTheFirstBadCell)
{
    Show(FormShowNew);
    // Three faults of different kinds are prepared: income stays empty although required, cost is
    // below its minimum and the number holds a letter.
    Type(L"name", L"示例");
    Type(L"cost", L"-5");
    Type(L"number", L"12a", 0);
    // Puts the focus on a valid cell, so that finding it on income later can only come from
    // Validate.
    TestDriver::Click(Cell(L"name"));
    CDuiString message;
    EXPECT_FALSE(Form().Validate(message));
    const std::wstring text = message.GetData();
    EXPECT_NE(text.find(L"第2行 营业收入: 必须填写"), std::wstring::npos) << Utf8(text);
    EXPECT_NE(text.find(L"第3行 营业成本: 必须是不小于 0 的金额"), std::wstring::npos);
    // A group line has no number of its own, so the message gives the group's label and the line
    // counted from 1, here for row 0.
    EXPECT_NE(text.find(L"发票明细第1行 发票号码: 只能是数字"), std::wstring::npos);
    EXPECT_LT(text.find(L"营业收入"), text.find(L"营业成本")) << "problems come in the order of the form";
    EXPECT_EQ(Focused(), Cell(L"income"));
    Type(L"income", L"10");
    Type(L"cost", L"1");
    Type(L"number", L"12", 0);
    EXPECT_TRUE(Form().Validate(message)) << message.GetData();
    // The text of the failed check is still in message before this call, so success has to clear
    // it.
    EXPECT_TRUE(message.IsEmpty());
}

TEST_F(FormContainerTest, SavingANewFormWritesANewFileAndNeverTheTemplateFiles)
{
    const std::string definitionBefore = m_folder.Read(L"form-definition.xml");
    const std::string templateBefore = m_folder.Read(L"form.cll");
    Show(FormShowNew);
    Type(L"name", L"示例");
    Type(L"income", L"100");
    // Save returns the path of the written file, and an empty string when it fails.
    const std::wstring saved = Form().Save().GetData();
    ASSERT_FALSE(saved.empty()) << Form().GetErrorText().GetData();
    // rfind with position 0 can match only at the start, so this tests for the folder as a prefix.
    EXPECT_EQ(saved.rfind((m_folder.Path() + L"\\"), 0), 0u) << "inside the form folder";
    EXPECT_EQ(m_folder.Read(L"form-definition.xml"), definitionBefore);
    EXPECT_EQ(m_folder.Read(L"form.cll"), templateBefore);
    // A second save goes to the same data file, replaced whole with nothing left beside it.
    Type(L"income", L"250");
    EXPECT_EQ(Form().Save().GetData(), saved);
    EXPECT_EQ(m_folder.Files().size(), 3u) << "template, definition, data file and no temporary file";

    // Show adds the folder itself, so it needs only the file's leaf name.
    const std::wstring leaf = saved.substr(saved.find_last_of(L'\\') + 1);
    Show(FormShowData, leaf);
    ASSERT_TRUE(Form().IsFormLoaded()) << Form().GetErrorText().GetData() << m_folder.Read(leaf);
    EXPECT_EQ(Value(L"income"), L"250.00");
    // Cost was never filled in, so the profit equals the income again after reopening.
    EXPECT_EQ(Value(L"profit"), L"250.00");
    EXPECT_EQ(Value(L"name"), L"示例");
}

TEST_F(FormContainerTest, FileFormCodeSaysWhatTheDataFileHolds)
{
    Show(FormShowNew);
    EXPECT_FALSE(Form().SetFileForm(8));
    EXPECT_FALSE(Form().SetFileForm(-1));
    EXPECT_EQ(Form().GetFileForm(), FormFileDefault) << "a refused code changes nothing";
    Type(L"income", L"5");
    const std::wstring path = Form().Save().GetData();
    const std::string labelled = m_folder.Read(path.substr(path.find_last_of(L'\\') + 1));
    // The default form writes label, type and line number beside each value, which makes the data
    // file readable without its template.
    EXPECT_NE(labelled.find("label=\"营业收入\" type=\"amount\" line=\"2\""), std::string::npos) << labelled;
    EXPECT_NE(labelled.find("<value field=\"profit\""), std::string::npos) << "computed values with 6";
    EXPECT_EQ(labelled.find("<value field=\"cost\""), std::string::npos) << "no empty values with 6";
    ASSERT_TRUE(Form().SetFileForm(FormFileEmptyValues));
    // The leaf's offset is taken from the first path; it fits the new one because both lie in the
    // same folder.
    const std::string bare = m_folder.Read(std::wstring(Form().Save().GetData()).substr(path.find_last_of(L'\\') + 1));
    // With this code empty fields are written, while labels and computed values are left out, the
    // reverse of the default on all three points.
    EXPECT_NE(bare.find("<value field=\"cost\"></value>"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("<value field=\"profit\""), std::string::npos);
    EXPECT_EQ(bare.find("label="), std::string::npos);
}

TEST_F(FormContainerTest, DataPathNamingTheTemplateStartsFromDefaultsAndSavesElsewhere)
{
    Show(FormShowData, L"form.cll");
    ASSERT_TRUE(Form().IsFormLoaded()) << Form().GetErrorText().GetData();
    const std::wstring saved = Form().Save().GetData();
    // A new file's name starts with the form's id, demo, so the template named as data path was
    // not taken as the target.
    EXPECT_NE(saved.find(L"\\demo-"), std::wstring::npos) << Utf8(saved);
    EXPECT_EQ(m_folder.Read(L"form.cll"), kTemplate);
}

TEST_F(FormContainerTest, ReadOnlyFormTakesNoInputAndIgnoresItsMessages)
{
    Show(FormShowNew);
    Type(L"income", L"7");
    const std::wstring saved = Form().Save().GetData();
    const std::wstring leaf = saved.substr(saved.find_last_of(L'\\') + 1);
    Show(FormShowData, leaf);
    // Makes a live cell of this form send its message, so the stored words below are refused for
    // being read-only and not for being out of date.
    Type(L"cost", L"3");
    Form().SetFormReadOnly();
    m_window->Relayout();
    EXPECT_TRUE(Form().IsFormReadOnly());
    TestDriver::Click(Cell(L"income"));
    // A form that never needed an editor has none, so either no window or a hidden one is right.
    EXPECT_TRUE(Form().GetEditorWindow() == nullptr || !::IsWindowVisible(Form().GetEditorWindow()));
    TestDriver::Click(Cell(L"small"));
    EXPECT_EQ(Value(L"small"), L"");
    EXPECT_EQ(m_window->Manager().FindControl(L"addline:inv"), nullptr) << "no line buttons in a read-only form";
    // A message of a cell from before the form turned read-only does nothing.
    EXPECT_EQ(Form().QueryEventTag(m_window->m_lastWParam, m_window->m_lastLParam), nullptr);
    // The value loaded from the file survives the click and the refused message.
    EXPECT_EQ(Value(L"income"), L"7.00");
}

TEST_F(FormContainerTest, LinesOfAGroupAreAddedAndRemovedWithTheTotalFollowing)
{
    Show(FormShowNew);
    ASSERT_TRUE(TestDriver::Click(m_window->Manager().FindControl(L"addline:inv")));
    ASSERT_EQ(Form().GetGroupRowCount(L"inv"), 2);
    // Rows count from 0, so the second line has index 1.
    EXPECT_EQ(Focused(), Cell(L"number", 1)) << "the new line's first cell takes the focus";
    Type(L"amount", L"10.10", 0);
    Type(L"amount", L"5", 1);
    Key(VK_TAB);
    EXPECT_EQ(Shown(L"total"), L"15.10");
    TestDriver::Click(m_window->Manager().FindControl(L"addline:inv"));
    // The third line reaches max-rows. Whether the button then refuses the click or ignores it
    // does not matter, as long as no fourth line appears.
    EXPECT_FALSE(TestDriver::Click(m_window->Manager().FindControl(L"addline:inv")) && Form().GetGroupRowCount(L"inv") > 3);
    EXPECT_EQ(Form().GetGroupRowCount(L"inv"), 3) << "never more than max-rows";
    // The remove button of the first line.
    auto* row0 = static_cast<CContainerUI*>(Cell(L"amount", 0)->GetParent()->GetInterface(L"Container"));
    // The remove button is the last item of its line.
    ASSERT_TRUE(TestDriver::Click(row0->GetItemAt(row0->GetCount() - 1)));
    EXPECT_EQ(Form().GetGroupRowCount(L"inv"), 2);
    // The later lines move up: the 5 typed into row 1 is now row 0, and the total drops the
    // removed 10.10.
    EXPECT_EQ(Value(L"amount", 0), L"5.00");
    EXPECT_EQ(Shown(L"total"), L"5.00");
}

TEST_F(FormContainerTest, CellsAndTheirEditorScrollWithTheForm)
{
    // A window only 200 high leaves the group below the visible part, so reaching it forces a
    // scroll.
    Show(FormShowNew, L"form-definition.xml", 560, 200);
    ASSERT_TRUE(TestDriver::Click(Cell(L"name")));
    const RECT before = Cell(L"amount", 0)->GetPos();
    // Six Tabs from name pass income, cost, trade, small and number and end on amount; the
    // computed profit takes none.
    for (int i = 0; i < 6; ++i) Key(VK_TAB);
    ASSERT_EQ(Focused(), Cell(L"amount", 0));
    // The scrolled positions show in GetPos only after a layout.
    m_window->Relayout();
    const RECT after = Cell(L"amount", 0)->GetPos();
    EXPECT_LT(after.top, before.top) << "the form scrolled to the focused cell";
    const RECT content = Form().GetPos();
    EXPECT_LE(after.bottom, content.bottom);
    RECT editor;
    ::GetWindowRect(Form().GetEditorWindow(), &editor);
    ::MapWindowPoints(nullptr, m_window->GetHWND(), reinterpret_cast<POINT*>(&editor), 2);
    // The editor is a window of its own, so its screen rectangle was mapped to the host's client
    // area to be comparable with the cell.
    EXPECT_TRUE(editor.top >= after.top && editor.bottom <= after.bottom) << "the editor lies over its cell";
    // Scrolled back to the top, the cell is out of sight and so is its editor.
    Form().SetScrollPos(SIZE{0, 0});
    m_window->Relayout();
    // A native window does not move or hide with the drawn cells by itself, so without this rule
    // it would float over other lines.
    EXPECT_FALSE(::IsWindowVisible(Form().GetEditorWindow()));
    EXPECT_EQ(Cell(L"amount", 0)->GetPos().top, before.top);
}

TEST_F(FormContainerTest, MessagesOfAnotherContainerOrAGoneCellAreNotTaken)
{
    Show(FormShowNew);
    Type(L"income", L"1");
    // Keeps the words of a genuine message, to be sent again later with one thing wrong at a time.
    const WPARAM wParam = m_window->m_lastWParam;
    const LPARAM lParam = m_window->m_lastLParam;
    ASSERT_NE(Form().QueryEventTag(wParam, lParam), nullptr);
    EXPECT_EQ(Form().QueryEventTag(wParam + 1, lParam), nullptr) << "another container's words";
    // The tag is valid here, so only the unknown event code can be the reason for the refusal.
    EXPECT_FALSE(Form().FireEvent(Form().QueryEventTag(wParam, lParam), wParam, lParam, 99)) << "an unknown code";
    // Builds a new window with the same form; the old words name a cell that no longer exists,
    // although the new form has an income cell too.
    Show(FormShowNew);
    EXPECT_EQ(Form().QueryEventTag(wParam, lParam), nullptr) << "the cell went with the form it belonged to";
    EXPECT_FALSE(Form().FireEvent(nullptr, wParam, lParam, FormEventValueChanged));
}

namespace {

// n copies of piece, each "#" in it replaced by the copy's number.
std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    const size_t mark = piece.find('#');
    // Only the first # of the piece is replaced: "f#," repeated twice gives "f0,f1,".
    for (int i = 0; i < n; ++i) out += mark == std::string::npos ? piece : std::string(piece).replace(mark, 1, std::to_string(i));
    return out;
}

std::string DefinitionWith(const std::string& body)
{
    return "<form-definition version=\"1\" id=\"demo\" form-version=\"1\">" + body + "</form-definition>";
}

// The demo definition with more fields, so that the template still binds.
std::string DefinitionPlus(const std::string& body)
{
    std::string d = kDefinition;
    // Inserted just before the closing tag, after the demo's own fields.
    return d.insert(d.find("</form-definition>"), body);
}

std::string TemplateNaming(const std::string& definition)
{
    std::string t = kTemplate;
    // Replacing zero characters inserts the attribute. The first match is the title of the root
    // element, so it lands there and not on a section.
    return t.replace(t.find("title=\"演示表\""), 0, "definition=\"" + definition + "\" ");
}

std::string Data(const std::string& body, const std::string& form = "demo", int version = 1)
{
    return "<form-data version=\"1\" form=\"" + form + "\" form-version=\"" + std::to_string(version) + "\">" + body + "</form-data>";
}

} // namespace

// Files that a form folder may hold by mistake or by malice: each gives one clear message in
// the form area, nothing is half shown, nothing can be saved, and no file on disk changes.
TEST_F(FormContainerTest, HostileFilesGiveAClearMessageAndChangeNothing)
{
    // The cases for data.xml come last: SetUp does not delete that file, so it would otherwise
    // still lie in the folder for the later cases. Expected texts are fragments, because the full
    // message also holds positions or names.
    struct Case {
        const wchar_t* file; // replaced in the folder
        std::string bytes;
        const wchar_t* expected;
    } cases[] = {
        {L"form.cll", std::string(kTemplate).substr(0, 300), L"form.cll 第"},
        {L"form-definition.xml", "this is not xml", L"不是 XML 文档"},
        {L"form-definition.xml", DefinitionWith(Repeat("<x>", 100000) + Repeat("</x>", 100000)), L"未知的元素 <x>"},
        {L"form-definition.xml", DefinitionWith(Repeat("<field id=\"f#\"/>", 100000)), L"项目过多"},
        {L"form-definition.xml", DefinitionPlus("<field id=\"a\" type=\"amount\" formula=\"b + 1\"/><field id=\"b\" type=\"amount\" formula=\"a * 2\"/>"),
         L"公式循环引用"},
        {L"form-definition.xml", DefinitionPlus("<field id=\"a\" type=\"amount\" formula=\"" + Repeat("1+", 500000) + "1\"/>"), L"公式过长"},
        {L"form-definition.xml", DefinitionWith("<field id=\"a\" type=\"money\"/>"), L"类型 \"money\" 未知"},
        {L"form-definition.xml", DefinitionWith("<field id=\"c\" type=\"choice\">" + Repeat("<option value=\"#\"/>", 100000) + "</field>"),
         L"选项过多"},
        {L"form-definition.xml", DefinitionWith("<field id=\"a\" type=\"date\" min=\"2024-01-01\" default=\"2023-12-31\"/>"), L"默认值"},
        {L"form.cll", TemplateNaming("..\\form-definition.xml"), L"不在表单文件夹内"},
        {L"form.cll", TemplateNaming("C:\\windows\\win.ini"), L"不在表单文件夹内"},
        {L"form.cll", TemplateNaming("\\form-definition.xml"), L"不在表单文件夹内"},
        {L"form.cll", TemplateNaming("sub/../../x.xml"), L"不在表单文件夹内"},
        {L"data.xml", Data("<value field=\"income\">1</value>", "other"), L"不是本表单 (demo) 的"},
        {L"data.xml", Data("<value field=\"income\">1</value>", "demo", 2), L"比本表单的 (1) 新"},
        {L"data.xml", Data("<value field=\"salary\">1</value>"), L"没有项目 \"salary\""},
        {L"data.xml", Data("<value field=\"income\">1</value>").substr(0, 60), L"data.xml 第"},
        {L"data.xml", "<form-data version=\"7\" form=\"demo\" form-version=\"1\"/>", L"格式版本 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.expected));
        // Restores the template and definition that the previous case may have replaced.
        SetUp();
        m_folder.WriteFile(c.file, c.bytes);
        // Taken after the broken file is in place, so the comparison below covers that file as
        // well as the intact ones.
        std::vector<std::string> before;
        for (const std::wstring& name : m_folder.Files()) before.push_back(m_folder.Read(name));
        Show(FormShowData, L"data.xml");
        EXPECT_FALSE(Form().IsFormLoaded());
        CControlUI* shown = m_window->Manager().FindControl(L"FormError");
        ASSERT_NE(shown, nullptr);
        const std::wstring text = shown->GetText().GetData();
        EXPECT_NE(text.find(c.expected), std::wstring::npos) << Utf8(text);
        EXPECT_EQ(Form().FindFieldCell(L"income"), nullptr) << "nothing half shown";
        CDuiString message;
        EXPECT_FALSE(Form().Validate(message));
        // Save is tried although nothing is loaded; writing a file here would change the number or
        // the content of the entries compared below.
        EXPECT_TRUE(Form().Save().IsEmpty());
        std::vector<std::string> after;
        for (const std::wstring& name : m_folder.Files()) after.push_back(m_folder.Read(name));
        EXPECT_EQ(after, before);
        for (const std::wstring& name : m_window->m_resolved)
            EXPECT_EQ(name, L"form-definition.xml") << "only names inside the folder are resolved";
    }
}

// A data file whose values break the rules opens, and Validate says what is wrong.
TEST_F(FormContainerTest, DataWithBadValuesOpensAndValidateNamesThem)
{
    m_folder.WriteFile(L"data.xml", Data("<value field=\"income\">-3</value><value field=\"trade\">Z</value>"));
    const std::string before = m_folder.Read(L"data.xml");
    Show(FormShowData, L"data.xml");
    ASSERT_TRUE(Form().IsFormLoaded()) << Form().GetErrorText().GetData();
    CDuiString message;
    EXPECT_FALSE(Form().Validate(message));
    const std::wstring text = message.GetData();
    EXPECT_NE(text.find(L"第2行 营业收入: 必须是不小于 0 的金额"), std::wstring::npos) << Utf8(text);
    EXPECT_NE(text.find(L"第5行 行业: 必须是列出的选项之一"), std::wstring::npos);
    // Name is required but absent from the data, so it precedes both broken values in the form's
    // order.
    EXPECT_EQ(Focused(), Cell(L"name")) << "the first bad cell in the form's order";
    EXPECT_EQ(m_folder.Read(L"data.xml"), before);
}

// A long form paints its first screen before the lines below it exist, keeping the scroll
// range of the whole form, and has every line right after; a check reaches the last line.
TEST_F(FormContainerTest, LongFormPaintsItsFirstScreenFirst)
{
    std::string lines, fields;
    for (int i = 1; i <= 300; ++i) {
        lines += "<line no=\"" + std::to_string(i) + "\"><cell text=\"项目\"/><cell field=\"f" + std::to_string(i) + "\"/></line>";
        fields += "<field id=\"f" + std::to_string(i) + "\" type=\"amount\" min=\"0\"/>";
    }
    m_folder.WriteFile(L"form.cll", "<form-template version=\"1\" form=\"long\"><columns><column role=\"line\" width=\"50\"/>"
                                "<column width=\"200\"/><column width=\"150\"/></columns><section>" + lines + "</section></form-template>");
    m_folder.WriteFile(L"form-definition.xml", "<form-definition version=\"1\" id=\"long\">" + fields + "</form-definition>");
    // Opened without the helper Show, whose Relayout and later steps would come between loading
    // and the first paint examined here.
    m_window = std::make_unique<FormHostWindow>((m_folder.Path() + L"\\"));
    ASSERT_TRUE(m_window->Open(560, 300));
    ASSERT_TRUE(Form().ShowForm(m_folder.File(L"form.cll").c_str(), FormShowNew, m_folder.File(L"form-definition.xml").c_str()));
    TestDriver::Render(m_window->GetHWND());
    const int shownFirst = Form().GetCount();
    // The height is measured while most lines are missing. It must equal the final one, or the
    // scroll bar would jump when the rest is added.
    const SIZE rangeFirst = Form().GetScrollRange();
    EXPECT_LT(shownFirst, 30) << "only the first screen's lines";
    // The remaining lines are built from the message queue, so they exist only once it has been
    // drained.
    TestDriver::PumpPending();
    TestDriver::Render(m_window->GetHWND());
    EXPECT_EQ(Form().GetCount(), 301) << "the title and every line";
    EXPECT_EQ(Form().GetScrollRange().cy, rangeFirst.cy);
    // Reached as by Tab from the line above: the form scrolls to it and its editor takes the keys.
    Cell(L"f300")->SetFocus();
    m_window->Relayout();
    ASSERT_EQ(::GetFocus(), Form().GetEditorWindow());
    // -1 lies below the minimum of 0, which makes the very last line the only bad one.
    for (wchar_t ch : std::wstring(L"-1")) ::PostMessageW(Form().GetEditorWindow(), WM_CHAR, ch, 1);
    TestDriver::PumpPending();
    // Leaving f300 moves the focus to the other end, so Validate has to find the fault and scroll
    // back to it.
    Cell(L"f1")->SetFocus(); // back at the top
    m_window->Relayout();
    CDuiString message;
    EXPECT_FALSE(Form().Validate(message));
    EXPECT_NE(std::wstring(message.GetData()).find(L"第300行"), std::wstring::npos) << Utf8(message.GetData());
    EXPECT_EQ(Focused(), Cell(L"f300"));
}

// A choice whose option texts are each other's values: a saved 2 is shown as its text "1",
// which used to be matched against the values first and saved back as 1 without any edit.
TEST_F(FormContainerTest, ChoicesWhoseTextsAreOtherValuesKeepTheirValue)
{
    std::string tmpl = kTemplate;
    tmpl.insert(tmpl.find("  </section>"), "    <line no=\"8\"><cell text=\"档次\"/><cell field=\"swap\"/></line>\n");
    m_folder.WriteFile(L"form.cll", tmpl);
    // The third option shares its text with the second.
    m_folder.WriteFile(L"form-definition.xml", DefinitionPlus("<field id=\"swap\" label=\"档次\" type=\"choice\"><option value=\"1\">2</option>"
                                                          "<option value=\"2\">1</option><option value=\"3\">1</option></field>"));
    // Values 2 and 3 both show the text 1, so the shown text alone cannot tell which one was
    // stored.
    for (const char* stored : {"2", "3"}) {
        SCOPED_TRACE(stored);
        m_folder.WriteFile(L"data.xml", Data(std::string("<value field=\"name\">示例</value><value field=\"income\">1</value>"
                                                     "<value field=\"swap\">") + stored + "</value>"));
        Show(FormShowData, L"data.xml");
        ASSERT_TRUE(Form().IsFormLoaded()) << Utf8(Form().GetErrorText().GetData());
        EXPECT_EQ(Shown(L"swap"), L"1");
        ASSERT_FALSE(Form().Save().IsEmpty()) << Utf8(Form().GetErrorText().GetData());
        EXPECT_EQ(Value(L"swap"), TestUtil::Wide(stored)) << "saved without an edit";
        // The file keeps the text beside the value, for example text="1">3 for a stored 3.
        EXPECT_NE(m_folder.Read(L"data.xml").find(std::string("text=\"1\">") + stored + "</value>"), std::string::npos)
            << m_folder.Read(L"data.xml");
    }
    // What the user types is the text they see.
    const struct {
        const wchar_t* typed;
        const wchar_t* value;
    } typed[] = {{L"2", L"1"}, {L"1", L"2"}};
    for (const auto& t : typed) {
        Type(L"swap", t.typed);
        Key(VK_TAB);
        EXPECT_EQ(Value(L"swap"), t.value) << Utf8(t.typed);
    }
}

// A data file name that is the short 8.3 name of a template file passed the checks, which
// compared names, and saving wrote the data over the definition: the form was broken for good.
// A second link to the template is the same file under another name too.
TEST_F(FormContainerTest, OtherNamesOfTheTemplateFilesAreKnownByTheirFile)
{
    wchar_t shortPath[MAX_PATH] = L"";
    const DWORD length = ::GetShortPathNameW(m_folder.File(L"form-definition.xml").c_str(), shortPath, MAX_PATH);
    // A length of MAX_PATH or more means the buffer was too small and holds no path, so it counts
    // as a failure.
    const std::wstring shortFull = length > 0 && length < MAX_PATH ? shortPath : L"";
    // With an empty path the search gives npos, which plus one wraps to 0, so the name is empty
    // too and the assertion below reports it.
    const std::wstring shortName = shortFull.substr(shortFull.find_last_of(L'\\') + 1);
    ASSERT_FALSE(shortName.empty());
    if (_wcsicmp(shortName.c_str(), L"form-definition.xml") == 0) GTEST_SKIP() << "this file system keeps no short names";
    // A hard link has the same file behind it, so comparing names or even expanded paths would not
    // recognise the template.
    ASSERT_TRUE(::CreateHardLinkW(m_folder.File(L"模板副本.xml").c_str(), m_folder.File(L"form.cll").c_str(), nullptr));
    for (const std::wstring& alias : {shortName, std::wstring(L"模板副本.xml")}) {
        SCOPED_TRACE(Utf8(alias));
        // Both ways of opening must recognise the alias and start a new data file.
        for (int kind : {FormShowNew, FormShowData}) {
            Show(kind, alias);
            ASSERT_TRUE(Form().IsFormLoaded()) << Utf8(Form().GetErrorText().GetData());
            Type(L"name", L"示例");
            Type(L"income", L"1");
            const std::wstring saved = Form().Save().GetData();
            ASSERT_FALSE(saved.empty()) << Utf8(Form().GetErrorText().GetData());
            EXPECT_NE(saved.find(L"\\demo-"), std::wstring::npos) << "a new data file: " << Utf8(saved);
            // Together with the next check this covers either alias: the short name leads to the
            // definition, the link to the template.
            EXPECT_EQ(m_folder.Read(L"form-definition.xml"), kDefinition);
            EXPECT_EQ(m_folder.Read(L"form.cll"), kTemplate);
            ::DeleteFileW(saved.c_str());
        }
    }
}
