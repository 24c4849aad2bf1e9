/*
 * Saves form data to XML, reads it back and checks what the reader accepts, refuses or ignores; a
 * last test covers replacing a file on disk. The fixture builds one small model with a required
 * text, a bound account, a choice, an integer, a repeating group and a computed total. Tests fill
 * it through SetText or ReadText and look at the texts, the written XML or the problems from
 * Validate. A refused file must leave the model as it was, whereas values that only break field
 * rules are loaded and reported later.
 */
#include "FormFixture.h"
#include "FormEngine/AtomicFile.h"
#include "FormEngine/CFormDataFile.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <windows.h>

using namespace FormEngine;
using namespace FormFixture;

namespace {

using TestUtil::Utf8;
using TestUtil::Wide;

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring def = Definition(
            L"<field id=\"name\" label=\"纳税人名称\" required=\"true\"/><field id=\"acct\" label=\"账户\" bind=\"account\"/>"
            L"<field id=\"kind\" label=\"类型\" type=\"choice\"><option value=\"1\">国有</option><option value=\"2\">私营</option></field>"
            L"<field id=\"n\" label=\"人数\" type=\"integer\" min=\"0\"/>"
            L"<group id=\"inv\" label=\"发票\"><field id=\"amount\" label=\"金额\" type=\"amount\"/></group>"
            L"<field id=\"total\" label=\"合计\" type=\"amount\" formula=\"SUM(inv.amount)\"/>");
        // The line numbers given here come back in the written XML and in the validation messages,
        // so moving a field changes the expected texts below.
        std::wstring tmpl = Template(Line(1, L"name") + Line(2, L"acct") + Line(3, L"kind") + Line(4, L"n") +
                                     L"<repeat group=\"inv\"><line><cell field=\"amount\"/></line></repeat>" + Line(5, L"total"));
        std::wstring error;
        // A fatal failure in SetUp skips the test body, so no test runs on a model that was not
        // built.
        ASSERT_TRUE(Build(m_model, tmpl, def, error)) << Utf8(error);
        m_model.SetBinding(FieldBinding::Account, L"demo-account");
    }
    int F(const wchar_t* id) { return m_model.FindField(id); }

    // The body goes in unescaped, which lets a case pass in character references, stray elements
    // or a raw null. The default form and version are the ones that fit the fixture's model.
    std::wstring Data(const std::wstring& body, const std::wstring& form = L"T1", int version = 2)
    {
        return L"<form-data version=\"1\" form=\"" + form + L"\" form-version=\"" + std::to_wstring(version) + L"\">" + body + L"</form-data>";
    }

    CFormModel m_model;
};

} // namespace

TEST_F(DataFileTest, RoundTripKeepsEveryEnteredValue)
{
    // Angle brackets and an ampersand make the round trip depend on escaping when writing and on
    // unescaping when reading.
    m_model.SetText(F(L"name"), 0, L"某某科技 <有限> & 公司");
    m_model.SetText(F(L"kind"), 0, L"2");
    m_model.SetText(F(L"n"), 0, L"12");
    // The group already has one row, so this adds the second, and the total becomes 10.10 + 5 =
    // 15.10.
    ASSERT_TRUE(m_model.AddRow(0));
    m_model.SetText(F(L"amount"), 0, L"10.10");
    m_model.SetText(F(L"amount"), 1, L"5");
    // The time is passed in as fixed text, so the second Write at the end can be compared with
    // this one byte for byte.
    const std::string xml = CFormDataFile::Write(m_model, CFormDataFile::Labels | CFormDataFile::Computed, L"2026-12-23T22:00:00Z");
    const std::wstring text = Wide(xml);
    // Self-describing: labels, line numbers, the choice's text and the computed total.
    EXPECT_NE(text.find(L"<value field=\"kind\" label=\"类型\" type=\"choice\" line=\"3\" text=\"私营\">2</value>"), std::wstring::npos) << xml;
    EXPECT_NE(text.find(L"computed=\"true\">15.10</value>"), std::wstring::npos) << xml;
    EXPECT_NE(text.find(L"<account>demo-account</account>"), std::wstring::npos) << xml;

    // This is a second name for the same object, so without the Reset the old values would still
    // be there and the checks after reading would prove nothing.
    CFormModel& other = m_model; // read back into a reset model
    other.Reset();
    EXPECT_EQ(other.Text(F(L"name")), L"");
    std::wstring error;
    ASSERT_TRUE(CFormDataFile::ReadText(text, L"data.xml", other, error)) << Utf8(error);
    EXPECT_EQ(other.Text(F(L"name")), L"某某科技 <有限> & 公司");
    EXPECT_EQ(other.RowCount(0), 2);
    EXPECT_EQ(other.Text(F(L"amount"), 1), L"5");
    EXPECT_EQ(other.Text(F(L"total")), L"15.10");
    EXPECT_EQ(other.Text(F(L"acct")), L"demo-account");
    // Written again, it is the same file.
    EXPECT_EQ(CFormDataFile::Write(other, CFormDataFile::Labels | CFormDataFile::Computed, L"2026-12-23T22:00:00Z"), xml);
}

TEST_F(DataFileTest, ForeignOrBrokenFilesAreRefusedWhole)
{
    // Many of the cases put a valid name before the part that is refused. A reader that stored
    // values while still parsing would leave x here in place of this text.
    m_model.SetText(F(L"name"), 0, L"原来的值");
    struct Case {
        std::wstring xml;
        const wchar_t* expected;
    } cases[] = {
        {Data(L"<value field=\"name\">x</value>", L"OTHER"), L"这是表单 \"OTHER\" 的数据"},
        {Data(L"<value field=\"name\">x</value>", L"T1", 3), L"比本表单的 (2) 新"},
        {L"<form-data version=\"7\" form=\"T1\" form-version=\"1\"/>", L"格式版本 7"},
        {Data(L"<value field=\"name\">x</value><value field=\"ghost\">1</value>"), L"没有项目 \"ghost\""},
        {Data(L"<value field=\"name\">x</value><value field=\"name\">y</value>"), L"出现了两次"},
        {Data(L"<value field=\"amount\">1</value>"), L"没有项目 \"amount\""},
        {Data(L"<group id=\"inv\"><row><value field=\"name\">1</value></row></group>"), L"重复行组没有项目 \"name\""},
        {Data(L"<value field=\"name\">x</value><extra/>"), L"未知的元素 <extra>"},
        {L"<form-data version=\"1\" form=\"T1\" form-version=\"1\"><value field=\"name\">x</value>", L"第1行"},
        // The parser ends a text at U+0000: these values used to load cut short, without a word.
        {Data(L"<value field=\"name\">ab&#0;cd</value>"), L"第1行: 含有空字符"},
        {Data(L"<value field=\"name\">ab&#x000;cd</value>"), L"含有空字符"},
        {Data(std::wstring(L"<value field=\"name\">ab") + L'\0' + L"cd</value>"), L"含有空字符"},
        // The first of several, on its own line, behind text that only looks like one.
        {Data(L"\n<value field=\"name\">a&amp;#0;&#1;&#x;&#;</value>\r\n\n<value field=\"name\">&#00;&#0;</value>\n&#0;"), L"第4行: 含有空字符"},
    };
    for (const Case& c : cases) {
        std::wstring error;
        EXPECT_FALSE(CFormDataFile::ReadText(c.xml, L"data.xml", m_model, error)) << Utf8(c.xml);
        EXPECT_NE(error.find(c.expected), std::wstring::npos) << Utf8(error);
        EXPECT_EQ(m_model.Text(F(L"name")), L"原来的值");
    }
}

TEST_F(DataFileTest, ValuesBreakingRulesLoadAndAreReported)
{
    std::wstring error;
    // The kind 9 is not among the options 1 and 2, and -3 is below the minimum of 0, yet the read
    // succeeds. The name is left out, which adds the third problem.
    ASSERT_TRUE(CFormDataFile::ReadText(Data(L"<value field=\"kind\">9</value><value field=\"n\">-3</value>"
                                             L"<value field=\"total\">999</value><value field=\"acct\">someone-else</value>"),
                                        L"data.xml", m_model, error))
        << Utf8(error);
    // The file's computed and bound values are not taken.
    EXPECT_EQ(m_model.Text(F(L"total")), L"0.00");
    EXPECT_EQ(m_model.Text(F(L"acct")), L"demo-account");
    auto problems = m_model.Validate(10);
    // The count must hold before the entries are indexed. They come in the order of the form's
    // lines: 1, 3, 4.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].message, L"第1行 纳税人名称: 必须填写");
    EXPECT_EQ(problems[1].message, L"第3行 类型: 必须是列出的选项之一");
    EXPECT_EQ(problems[2].message, L"第4行 人数: 必须是不小于 0 的整数");
}

// A write that cannot replace the data file (here another program holds it open) must leave
// the previous file whole and no temporary file beside it.
TEST(AtomicFileTest, FailedReplaceKeepsThePreviousFile)
{
    TempFolder folder(L"quill-atomic");
    const std::wstring path = folder / L"数据.xml";
    std::wstring error;
    ASSERT_TRUE(WriteFileAtomically(path, "old", error)) << Utf8(error);
    // The first write creates the file and this one replaces it, so both ways are known to work
    // before the failure is forced.
    ASSERT_TRUE(WriteFileAtomically(path, "newer", error)) << Utf8(error);
    {
        // The handle shares reading only, so the file can't be written, deleted or renamed over
        // while it is open. The block closes it before the content is read and the folder cleaned
        // up.
        Handles::unique_file held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(WriteFileAtomically(path, "lost", error));
        EXPECT_NE(error.find(L"原来的文件未改动"), std::wstring::npos);
    }
    EXPECT_EQ(TempFolder::ReadFile(path), "newer");
    WIN32_FIND_DATAW data;
    // The search fails when no name matches, which leaves the handle empty; that is the result
    // wanted here.
    Handles::unique_find find(::FindFirstFileW((folder / L"~form-*").c_str(), &data));
    EXPECT_FALSE(find) << "no temporary file is left";
}
