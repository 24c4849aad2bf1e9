/*
 * Builds form models from small template and definition strings, edits them and compares the
 * recomputed texts and the reported problems. Build joins the two strings: the template gives line
 * numbers, which formulas use as L1 or L1:L2, and the definition gives fields, formulas and rules.
 * SetText then stores a value and recomputes what depends on it, AddRow and RemoveRow change the
 * lines of a group, and Validate or CheckInstance tells what is wrong with the current values.
 * Faults in a formula's text, its references or an unfillable required field are expected already
 * from Build, before any value is entered.
 */
#include "FormFixture.h"
#include <gtest/gtest.h>

using namespace FormEngine;
using namespace FormFixture;

namespace {

// A small quarterly return: profit from lines 1 and 2, tax at a rate, payable never negative.
const wchar_t* kQuarterFields =
    L"<field id=\"income\" label=\"营业收入\" type=\"amount\" required=\"true\" min=\"0\"/>"
    L"<field id=\"cost\" label=\"营业成本\" type=\"amount\" min=\"0\"/>"
    L"<field id=\"profit\" label=\"利润总额\" type=\"amount\" formula=\"L1 - L2\"/>"
    L"<field id=\"rate\" label=\"税率\" type=\"decimal\" scale=\"2\" default=\"0.25\" readonly=\"true\"/>"
    L"<field id=\"tax\" label=\"应纳税额\" type=\"amount\" formula=\"ROUND(MAX(profit, 0) * rate, 2)\"/>"
    L"<field id=\"prepaid\" label=\"已预缴税额\" type=\"amount\" min=\"0\"/>"
    L"<field id=\"payable\" label=\"应补(退)税额\" type=\"amount\" formula=\"tax - prepaid\"/>"
    L"<rule test=\"payable &gt;= 0\" field=\"payable\" message=\"已预缴税额不能大于应纳税额\"/>";

// Gives each test a fresh quarterly return with nothing typed in, since the framework creates a
// new fixture object per test. Tests may therefore edit m_model freely and need not undo anything.
class QuarterModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring lines = Line(1, L"income") + Line(2, L"cost") + Line(3, L"profit") + Line(4, L"rate") + Line(5, L"tax") +
                             Line(6, L"prepaid") + Line(7, L"payable");
        std::wstring error;
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // model that was not built.
        ASSERT_TRUE(Build(m_model, Template(lines), Definition(kQuarterFields), error)) << std::string(error.begin(), error.end());
    }
    int F(const wchar_t* id) { return m_model.FindField(id); }
    // Reads row 0, the only row that a field outside a group has.
    const std::wstring& T(const wchar_t* id) { return m_model.Text(F(id)); }

    CFormModel m_model;
};

} // namespace

TEST_F(QuarterModel, EditRecomputesItsDependentsInOrder)
{
    // With cost and prepaid still blank and counting as zero, profit is 1200000, tax is 1200000 *
    // 0.25 = 300000 and payable is 300000 - 0. The order matters: tax computed before profit would
    // use the old value.
    auto changed = m_model.SetText(F(L"income"), 0, L"1200000");
    EXPECT_EQ(T(L"profit"), L"1200000.00");
    EXPECT_EQ(T(L"tax"), L"300000.00");
    EXPECT_EQ(T(L"payable"), L"300000.00");
    // The edited field comes first, then the three computed ones whose text changed with it.
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[0].field, F(L"income"));
    // Counts formulas run by the last edit: profit, tax and payable once each. A higher number
    // would mean that something is computed more than once on the way.
    EXPECT_EQ(m_model.LastEvaluationCount(), 3u);
    m_model.SetText(F(L"prepaid"), 0, L"100000.5");
    // 300000 - 100000.5 = 199999.5, shown with two decimals because payable is an amount.
    EXPECT_EQ(T(L"payable"), L"199999.50");
    // Only payable depends on prepaid.
    EXPECT_EQ(m_model.LastEvaluationCount(), 1u);
    // Computed and read-only fields take no input.
    EXPECT_TRUE(m_model.SetText(F(L"tax"), 0, L"1").empty());
    // An empty list of changes is how a refused edit shows; there is no error to read.
    EXPECT_TRUE(m_model.SetText(F(L"rate"), 0, L"0.1").empty());
}

TEST_F(QuarterModel, ProblemsNameLineAndLabelInFormOrder)
{
    // SetText takes text that breaks the field's rules and keeps it; the complaint comes from
    // Validate. That lets a user leave a half-finished value and go on.
    m_model.SetText(F(L"cost"), 0, L"-5");
    m_model.SetText(F(L"prepaid"), 0, L"12.345");
    auto problems = m_model.Validate(10);
    // Income was never filled in, cost is below its minimum and prepaid has three decimals. The
    // rule on payable adds no fourth problem here.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].message, L"第1行 营业收入: 必须填写");
    EXPECT_EQ(problems[1].message, L"第2行 营业成本: 必须是不小于 0 的金额");
    EXPECT_EQ(problems[2].message, L"第6行 已预缴税额: 必须是不小于 0 的金额");
    // Now each field is fine by itself: tax is 100 * 0.25 = 25, but 30 is prepaid, so payable is
    // -5 and only the rule across fields fails.
    m_model.SetText(F(L"income"), 0, L"100");
    m_model.SetText(F(L"cost"), 0, L"");
    m_model.SetText(F(L"prepaid"), 0, L"30");
    problems = m_model.Validate(10);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, L"第7行 应补(退)税额: 已预缴税额不能大于应纳税额");
    EXPECT_EQ(problems[0].where.field, F(L"payable"));
    // The argument caps how many problems are returned, and zero is a real cap rather than "no
    // limit".
    EXPECT_EQ(m_model.Validate(0).size(), 0u);
}

TEST(CFormModelTest, RepeatingGroupSumsItsLines)
{
    // Inside the group, amount in a formula or rule means the amount of the same row. Outside it,
    // SUM runs over all rows, whether the field is written with its group (inv.amount) or alone
    // (taxamt).
    std::wstring def = Definition(
        L"<group id=\"inv\" label=\"发票明细\" rows=\"2\" max-rows=\"3\">"
        L"<field id=\"no\" label=\"发票号码\" format=\"digits\" length=\"8\" required=\"true\"/>"
        L"<field id=\"amount\" label=\"金额\" type=\"amount\"/>"
        L"<field id=\"taxamt\" label=\"税额\" type=\"amount\" formula=\"ROUND(amount * 0.13, 2)\"/>"
        L"<rule test=\"amount &gt; 0\" field=\"amount\" message=\"金额应大于 0\"/></group>"
        L"<field id=\"total\" label=\"合计\" type=\"amount\" formula=\"SUM(inv.amount)\"/>"
        L"<field id=\"totaltax\" label=\"税额合计\" type=\"amount\" formula=\"SUM(taxamt)\"/>");
    std::wstring tmpl = Template(L"<repeat group=\"inv\"><line><cell field=\"no\"/><cell field=\"amount\"/></line></repeat>" +
                                 Line(1, L"total") + Line(2, L"totaltax"));
    CFormModel model;
    std::wstring error;
    ASSERT_TRUE(Build(model, tmpl, def, error)) << std::string(error.begin(), error.end());
    const int group = model.Definition().FindGroup(L"inv");
    const int amount = model.FindField(L"amount"), total = model.FindField(L"total"), tax = model.FindField(L"totaltax");
    model.SetText(amount, 0, L"100");
    model.SetText(amount, 1, L"50.5");
    // Both starting rows count: 100 + 50.5.
    EXPECT_EQ(model.Text(total), L"150.50");
    EXPECT_EQ(model.Text(tax), L"19.57"); // 13.00 + 6.57 (6.565 half up)
    // The group starts with two rows and max-rows is 3, so one more fits and the next is refused
    // without changing anything in the total.
    ASSERT_TRUE(model.AddRow(group));
    EXPECT_FALSE(model.AddRow(group)); // max-rows
    model.SetText(amount, 2, L"1");
    EXPECT_EQ(model.Text(total), L"151.50");
    // Removing the row that held 100 leaves 50.5 + 1. The rows behind it move up, so what was row
    // 1 is read as row 0 below.
    ASSERT_TRUE(model.RemoveRow(group, 0));
    EXPECT_EQ(model.Text(total), L"51.50");
    EXPECT_EQ(model.Text(amount, 0), L"50.5");
    auto problems = model.Validate(3);
    // Both remaining rows lack their required number, while their amounts, 50.5 and 1, satisfy the
    // rule. Messages count rows from 1, the calls from 0.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].message, L"发票明细第1行 发票号码: 必须填写");
    EXPECT_EQ(problems[1].message, L"发票明细第2行 发票号码: 必须填写");
    model.SetText(model.FindField(L"no"), 0, L"1234567");
    model.SetText(amount, 1, L"0");
    problems = model.Validate(10);
    // Row by row: seven digits instead of eight in the first, then in the second the missing
    // number and the amount of 0, which is not greater than 0.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].message, L"发票明细第1行 发票号码: 必须是 8 个字符");
    EXPECT_EQ(problems[2].message, L"发票明细第2行 金额: 金额应大于 0");
}

// Lines leave and come from any place of a group, down to none, and the values follow them.
TEST(CFormModelTest, GroupLinesRemovedAnywhereKeepTheOthersValues)
{
    // The field w has both a default and a formula, so the test can tell which one wins: a row
    // showing 7.00 would have kept the default.
    std::wstring def = Definition(L"<group id=\"g\" rows=\"3\" min-rows=\"0\"><field id=\"v\" type=\"amount\"/>"
                                  L"<field id=\"w\" type=\"amount\" default=\"7\" formula=\"v * 2\"/></group>"
                                  L"<field id=\"total\" type=\"amount\" formula=\"SUM(g.v)\"/>");
    std::wstring tmpl = Template(L"<repeat group=\"g\"><line><cell field=\"v\"/><cell field=\"w\"/></line></repeat>" + Line(1, L"total"));
    CFormModel model;
    std::wstring error;
    ASSERT_TRUE(Build(model, tmpl, def, error)) << std::string(error.begin(), error.end());
    const int v = model.FindField(L"v"), w = model.FindField(L"w"), total = model.FindField(L"total");
    for (int r = 0; r < 3; ++r) model.SetText(v, r, std::to_wstring(r + 1));
    // Starting from 1, 2, 3: removing index 1 leaves 1 and 3 (total 4), removing index 0 leaves 3,
    // and removing index 0 again leaves no rows and a total of 0. The steps build on each other,
    // so their order cannot be changed.
    const struct {
        int removed;
        std::vector<std::wstring> left;
        const wchar_t* total;
    } steps[] = {{1, {L"1", L"3"}, L"4.00"}, {0, {L"3"}, L"3.00"}, {0, {}, L"0.00"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(model.RemoveRow(0, step.removed));
        // Compares the whole column, so a value left behind for a removed row would show. Typed
        // values are kept as typed, "1" and not "1.00", whereas the computed w has its two
        // decimals.
        EXPECT_EQ(model.Values()[v], step.left);
        for (size_t r = 0; r < step.left.size(); ++r) EXPECT_EQ(model.Text(w, static_cast<int>(r)), std::to_wstring(std::stoi(step.left[r]) * 2) + L".00");
        EXPECT_EQ(model.Text(total), step.total);
    }
    // With no rows left there is nothing to remove, which is reported as false. min-rows="0" is
    // what allowed the group to get this far.
    EXPECT_FALSE(model.RemoveRow(0, 0));
    ASSERT_TRUE(model.AddRow(0));
    EXPECT_EQ(model.Values()[v], std::vector<std::wstring>{L""});
    // The new row's v is blank and counts as zero, so w is 0 * 2 and not its default of 7.
    EXPECT_EQ(model.Text(w, 0), L"0.00");
}

// Lines 1 and 2 hold a = 10 and b = 5, line 3 the field r that the formula computes.
static bool BuildComputing(CFormModel& model, const wchar_t* formula)
{
    // The formula goes into the attribute unescaped, so it must not contain a double quote. Both
    // inputs have defaults, which lets r be computed by the build alone, without any edit.
    std::wstring def = Definition(L"<field id=\"a\" type=\"amount\" default=\"10\"/><field id=\"b\" type=\"amount\" default=\"5\"/>"
                                  L"<field id=\"r\" type=\"amount\" formula=\"" + std::wstring(formula) + L"\"/>");
    std::wstring error;
    return Build(model, Template(Line(1, L"a") + Line(2, L"b") + Line(3, L"r")), def, error);
}

TEST(CFormModelTest, FormulaFunctionsAndComparisons)
{
    struct Case {
        const wchar_t* formula;
        // The text of r as an amount, hence two decimals: comparisons yield 1 or 0, so (a = 10) +
        // (b <> 5) + (a >= b) is 1 + 0 + 1. In the first nested case the SUM takes 10 + 5 * 5 =
        // 35, 20 and 10 + 5 = 15, and subtracting -10 from 70 gives 80. Division by zero leaves
        // the text empty.
        const wchar_t* expected;
    } cases[] = {
        {L"(a + b) * 2", L"30.00"},          {L"a / 3", L"3.33"},           {L"ROUND(a / 3, 0)", L"3.00"},
        {L"IF(a > b, a, b)", L"10.00"},      {L"MIN(a, b, 7)", L"5.00"},    {L"SUM(L1:L2) - 1", L"14.00"},
        {L"(a = 10) + (b <> 5) + (a >= b)", L"2.00"}, {L"AND(a, NOT(0), OR(0, b))", L"1.00"}, {L"-ABS(b - a)", L"-5.00"},
        {L"a / 0", L""},
        // Operands of operands: each term must keep its own, however deeply they nest.
        {L"SUM(a + b * (a - b), MAX(a, b) * 2, L1:L2) - -a", L"80.00"},
        {L"IF(SUM(L1:L2) > 14, ROUND(a * b / 3, 1) + (a < b), 0) * (1 + 1)", L"33.40"},
        {L"MAX(MIN(a, b, 1 + 2 * 3), -a, ABS(b - a) / 2) + (b <= 5) + (b > 5)", L"6.00"},
    };
    for (const Case& c : cases) {
        CFormModel model;
        ASSERT_TRUE(BuildComputing(model, c.formula)) << c.formula;
        EXPECT_EQ(model.Text(model.FindField(L"r")), c.expected) << c.formula;
    }
}

// What the check says about a computed value that cannot be had: the first problem met in
// the order of evaluation, an argument's own before an overflow of the aggregate.
TEST(CFormModelTest, EvaluationProblemsOfFormulas)
{
    const struct {
        const wchar_t* formula;
        // Two terms of 5000000000000000000 exceed the signed 64-bit maximum of about 9.22 * 10^18.
        // In the third case the division by zero is named although the first two terms already
        // overflow, so all arguments are evaluated before the sum; in the fourth the product
        // overflows inside the first argument, before a / 0 is reached.
        const wchar_t* expected;
    } cases[] = {
        {L"a / (b - 5)", L"除数为零"},
        {L"SUM(5000000000000000000, 5000000000000000000)", L"计算结果超出范围"},
        {L"SUM(5000000000000000000, 5000000000000000000, a / 0)", L"除数为零"},
        {L"MAX(5000000000000000000 * 2, a / 0)", L"计算结果超出范围"},
        {L"a + b", L""},
    };
    for (const auto& c : cases) {
        CFormModel model;
        ASSERT_TRUE(BuildComputing(model, c.formula)) << c.formula;
        // Asks about one field in one row, given as field index and row. An empty answer means
        // that the value could be computed.
        EXPECT_EQ(model.CheckInstance({model.FindField(L"r"), 0}), c.expected) << c.formula;
    }
}

TEST(CFormModelTest, DefinitionErrorsOfFormulas)
{
    struct Case {
        // Each case declares both a and b, because the template below puts both on lines; a
        // missing one would fail the build for another reason. With just two lines, L9 refers to
        // nothing.
        const wchar_t* fields;
        const wchar_t* expected; // part of the message
    } cases[] = {
        {L"<field id=\"a\" type=\"amount\" formula=\"b + 1\"/><field id=\"b\" type=\"amount\" formula=\"a * 2\"/>", L"循环引用"},
        {L"<field id=\"a\" type=\"amount\" formula=\"a\"/><field id=\"b\" type=\"amount\"/>", L"循环引用: a → a"},
        {L"<field id=\"a\" type=\"amount\" formula=\"nothere + 1\"/><field id=\"b\" type=\"amount\"/>", L"没有项目 nothere"},
        {L"<field id=\"a\" type=\"amount\" formula=\"L9\"/><field id=\"b\" type=\"amount\"/>", L"没有第9行"},
        {L"<field id=\"a\" type=\"amount\" formula=\"(b + 1\"/><field id=\"b\" type=\"amount\"/>", L"缺少 \")\""},
        {L"<field id=\"a\" type=\"amount\" formula=\"FOO(b)\"/><field id=\"b\" type=\"amount\"/>", L"没有函数 FOO"},
        {L"<field id=\"a\" type=\"amount\" formula=\"ROUND(b, b)\"/><field id=\"b\" type=\"amount\"/>", L"ROUND"},
        {L"<field id=\"a\" type=\"amount\" formula=\"b $ 2\"/><field id=\"b\" type=\"amount\"/>", L"不认识的符号"},
    };
    for (const Case& c : cases) {
        CFormModel model;
        std::wstring error;
        EXPECT_FALSE(Build(model, Template(Line(1, L"a") + Line(2, L"b")), Definition(c.fields), error)) << c.fields;
        EXPECT_NE(error.find(c.expected), std::wstring::npos) << std::string(error.begin(), error.end());
    }
}

// A required field that no one can fill in used to load, and then no form of it could ever
// be saved ("必须填写" for a field that is not on the screen): the definition names it.
TEST(CFormModelTest, RequiredFieldsMustBeFillable)
{
    // A required field needs some source for its value: an editable place in the template, a
    // default, or a binding. A group that starts with no rows passes too, as there is no row yet
    // that would need x. Where a field has no label, its id takes that place in the message, as in
    // "code (code)".
    const struct {
        const wchar_t* fields;
        const wchar_t* lines; // the template shows a and these
        const wchar_t* expected; // part of the message, nullptr when the form builds
    } cases[] = {
        {L"<field id=\"code\" label=\"信用代码\" required=\"true\"/>", L"", L"必填项目 code (信用代码) 不在模板"},
        {L"<field id=\"code\" required=\"true\" readonly=\"true\"/>", L"code", L"必填项目 code (code) 是只读的"},
        {L"<field id=\"ok\" type=\"check\" required=\"true\"/>", L"", L"必填项目 ok"},
        {L"<group id=\"g\"><field id=\"x\" required=\"true\"/></group>", L"", L"必填项目 x"},
        {L"<field id=\"code\" required=\"true\" default=\"A1\"/>", L"", nullptr},  // its default fills it
        {L"<field id=\"code\" required=\"true\"/>", L"code", nullptr},
        {L"<field id=\"acct\" required=\"true\" bind=\"account\"/>", L"", nullptr}, // the client fills it
        {L"<group id=\"g\" rows=\"0\"><field id=\"x\" required=\"true\"/></group>", L"", nullptr},
    };
    for (const auto& c : cases) {
        std::wstring lines = Line(1, L"a");
        // Without an entry the field stays off the template, which is the very condition most of
        // these cases are about.
        if (*c.lines) lines += Line(2, c.lines);
        CFormModel model;
        std::wstring error;
        const bool built = Build(model, Template(lines), Definition(L"<field id=\"a\"/>" + std::wstring(c.fields)), error);
        EXPECT_EQ(built, c.expected == nullptr) << std::string(error.begin(), error.end());
        if (c.expected) {
            EXPECT_NE(error.find(c.expected), std::wstring::npos) << std::string(error.begin(), error.end());
        }
    }
}

// A formula of a megabyte, and one nested far deeper than people write, used to be able to
// exhaust the stack; both are definition errors now.
TEST(CFormModelTest, HugeAndDeepFormulasAreRefused)
{
    // Gives b+b+b and so on for 1048576 characters, with no nesting at all. It ends in a plus
    // sign, yet the message has to be about length.
    std::wstring huge(1 << 20, L'b');
    for (size_t i = 1; i < huge.size(); i += 2) huge[i] = L'+';
    std::wstring deep(100000, L'(');
    for (const std::wstring& formula : {huge, deep + L"b"}) {
        CFormModel model;
        std::wstring error;
        std::wstring def = Definition(L"<field id=\"a\" type=\"amount\" formula=\"" + formula + L"\"/><field id=\"b\" type=\"amount\"/>");
        EXPECT_FALSE(Build(model, Template(Line(1, L"a") + Line(2, L"b")), def, error));
        // Either refusal is accepted, so the test does not depend on which limit a formula meets
        // first.
        EXPECT_TRUE(error.find(L"公式过长") != std::wstring::npos || error.find(L"嵌套过深") != std::wstring::npos)
            << std::string(error.begin(), error.end());
    }
    // The counterpart to the refusals: 3001 terms in 6001 characters are long but flat, and must
    // still build and compute. Tightening the limits below this size would break it.
    std::wstring longSum = L"b";
    for (int i = 0; i < 3000; ++i) longSum += L"+b";
    CFormModel model;
    std::wstring error;
    ASSERT_TRUE(Build(model, Template(Line(1, L"a") + Line(2, L"b")),
                      Definition(L"<field id=\"a\" type=\"amount\" formula=\"" + longSum + L"\"/><field id=\"b\" type=\"amount\" default=\"1\"/>"),
                      error));
    // Index 0 is a, the first field declared, and 3001 times the default 1 of b makes the total.
    EXPECT_EQ(model.Text(0), L"3001.00");
}
