/*
 * Loads form definitions and templates from strings and from files on disk, and checks and
 * normalises single field values against what was loaded. The string tests wrap XML fragments with
 * Definition or Template and pass them to LoadText; the file tests write exact bytes into a
 * TempFolder and go through LoadFile, which brings decoding, size and line numbering into play. A
 * load reports failure by returning false and filling an error string, and the tests search that
 * string for the part that names the problem. CheckFieldValue and NormalizeFieldValue take a field
 * from the loaded definition, so they run only after a load has succeeded.
 */
#include "FormFixture.h"
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CFormTemplate.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include <gtest/gtest.h>
#include <windows.h>

using namespace FormEngine;
using namespace FormFixture;
using TestUtil::Utf8;

namespace {

// Matches a part of a message, so a test pins the words that name the problem and leaves the rest
// of the sentence free. An empty part would match every text, so each expected part has to say
// something.
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

} // namespace

TEST(CFormDefinitionTest, ReadsFieldsGroupsAndRules)
{
    CFormDefinition def;
    std::wstring error;
    // A fatal assertion, because the lines below index into the fields, options and groups, and
    // would read past the end of empty lists if the load had failed.
    ASSERT_TRUE(def.LoadText(Definition(
                                 L"<field id=\"code\" label=\"统一社会信用代码\" format=\"credit-code\" required=\"true\"/>"
                                 L"<field id=\"acct\" bind=\"account\"/>"
                                 L"<field id=\"kind\" type=\"choice\" default=\"2\"><option value=\"1\">国有</option><option value=\"2\">私营</option></field>"
                                 L"<field id=\"rate\" type=\"decimal\" scale=\"4\" min=\"0\" max=\"1\" default=\"0.2500\"/>"
                                 L"<field id=\"open\" type=\"date\" min=\"2000-01-01\"/>"
                                 L"<group id=\"g\" rows=\"2\"><field id=\"x\" type=\"integer\"/></group>"
                                 L"<rule test=\"rate &lt; 1\" message=\"m\"/>"),
                             error))
        << Utf8(error);
    EXPECT_EQ(def.Id(), L"T1");
    EXPECT_EQ(def.FormVersion(), 2);
    // Five fields stand at the top level and the sixth, x, comes from inside the group: grouped
    // fields share one flat list with the others, in document order.
    ASSERT_EQ(def.Fields().size(), 6u);
    EXPECT_EQ(def.Fields()[1].binding, FieldBinding::Account);
    EXPECT_EQ(def.Fields()[2].options[1].label, L"私营");
    EXPECT_EQ(def.Fields()[3].scale, 4);
    // A field names its group by index into Groups(), so 0 here is g, the only group.
    EXPECT_EQ(def.Fields()[5].group, 0);
    EXPECT_EQ(def.Groups()[0].initialRows, 2);
    EXPECT_EQ(def.Rules().size(), 1u);
    const CFieldDef& date = def.Fields()[4];
    // The limit is inclusive at 2000-01-01, as the message says "not earlier than"; the day tried
    // is the last one of the year before.
    EXPECT_EQ(CheckFieldValue(date, L"1999-12-31"), L"必须是不早于 2000-01-01 的日期 (年-月-日)");
    // Month and day need no leading zeros to pass the check. Normalising pads them, and turns
    // slashes into hyphens as well, so 2024/2/3 is stored as 2024-02-03.
    EXPECT_EQ(CheckFieldValue(date, L"2024-2-3"), L"");
    EXPECT_EQ(NormalizeFieldValue(date, L"2024/2/3"), L"2024-02-03");
    // The same code ending in 3 instead of 4 is accepted in ValuesAreCheckedAsTheyAreSaved, so
    // only the last character, the check digit, makes the difference.
    EXPECT_EQ(CheckFieldValue(def.Fields()[0], L"91350100M000100Y44"), L"统一社会信用代码的校验位不对");
}

// What Validate accepts is what Save writes: one normalisation for both. Before, a credit code
// with spaces around it failed the check though the save would have trimmed it, a lowercase x
// was saved as typed, spaces alone filled a required text, and an amount too large for its
// cents passed and was saved without them.
// Ids are found however the fields came (a group's fields are not counted ahead, so the
// index grows while it is read), in copies too; a repeated id is refused wherever it is.
TEST(CFormDefinitionTest, EveryFieldIsFoundByItsId)
{
    // The 40 plain fields take indexes 0 to 39 and the 300 grouped ones 40 to 339, so f39 is found
    // at 39, g0 at 40 and g299 at 339.
    std::wstring fields;
    for (int i = 0; i < 40; ++i) fields += L"<field id=\"f" + std::to_wstring(i) + L"\"/>";
    fields += L"<group id=\"g\">";
    for (int i = 0; i < 300; ++i) fields += L"<field id=\"g" + std::to_wstring(i) + L"\"/>";
    fields += L"</group>";
    CFormDefinition def;
    std::wstring error;
    ASSERT_TRUE(def.LoadText(Definition(fields), error)) << Utf8(error);
    // Copied before any lookup has been made on either object, so the copy has to answer from what
    // it took over at that moment.
    const CFormDefinition copy = def;
    ASSERT_EQ(def.Fields().size(), 340u);
    for (int i = 0; i < 340; ++i) {
        const std::wstring& id = def.Fields()[i].id;
        EXPECT_EQ(def.FindField(id), i) << Utf8(id);
        EXPECT_EQ(copy.FindField(id), i) << Utf8(id);
    }
    // These are near misses: the empty id, the id of the group itself, the first number past each
    // run (f40 and g300), another letter case, and a trailing space. Lookup is exact, neither
    // trimming nor folding case, and ids of groups are not ids of fields.
    for (const wchar_t* absent : {L"", L"g", L"f40", L"g300", L"F1", L"f1 "}) EXPECT_EQ(def.FindField(absent), -1) << Utf8(absent);
    EXPECT_EQ(CFormDefinition().FindField(L"f1"), -1);
    // The first text repeats a grouped id outside the group, the second repeats a top-level id
    // inside one. Ids are therefore unique over the whole form, not just within a group.
    for (const std::wstring& repeated : {fields + L"<field id=\"g299\"/>", std::wstring(L"<field id=\"a\"/><group id=\"h\"><field id=\"a\"/></group>")}) {
        EXPECT_FALSE(def.LoadText(Definition(repeated), error));
        EXPECT_TRUE(Contains(error, L"重复")) << Utf8(error);
    }
}

TEST(CFormDefinitionTest, ValuesAreCheckedAsTheyAreSaved)
{
    CFormDefinition def;
    std::wstring error;
    ASSERT_TRUE(def.LoadText(Definition(L"<field id=\"name\" required=\"true\"/><field id=\"code\" format=\"credit-code\"/>"
                                        L"<field id=\"id\" format=\"id-number\"/><field id=\"sum\" type=\"amount\"/>"
                                        L"<field id=\"paid\" type=\"amount\" min=\"0\"/><field id=\"n\" type=\"integer\"/>"
                                        L"<field id=\"rate\" type=\"decimal\" scale=\"10\" max=\"1000000000\"/>"),
                             error))
        << Utf8(error);
    // The limits are those of a signed 64-bit count of hundredths: 9223372036854775807 hundredths
    // make 92233720368547758.07, and the negative side reaches one hundredth further.
    const wchar_t* kAmountRange = L"必须是 -92233720368547758.08 到 92233720368547758.07 之间的金额";
    const struct {
        // Index into def.Fields() in the order of the XML above: 0 name, 1 code, 2 id, 3 sum, 4
        // paid, 5 n, 6 rate. Inserting a field in that text shifts the cases after it.
        int field;
        const wchar_t* text;
        // An empty string means the value is accepted. The message shows the range that really
        // applies: paid has only a min, so its upper end is the storage limit, and rate asks for a
        // max of 1000000000 but ten decimals in 64 bits end at 922337203.6854775807, which is what
        // gets named.
        const wchar_t* problem;
        const wchar_t* saved; // what Save writes when there is no problem
    } cases[] = {
        {0, L"   ", L"必须填写", nullptr},
        {0, L" 某 ", L"", L" 某 "},
        {1, L" 91350100M000100Y43 ", L"", L"91350100M000100Y43"},
        {1, L"  ", L"", L""},
        {2, L"11010519491231002x", L"", L"11010519491231002X"},
        {2, L" 11010519491231002X\t", L"", L"11010519491231002X"},
        {3, L"92233720368547758.07", L"", L"92233720368547758.07"},
        {3, L"92233720368547759", kAmountRange, nullptr},
        {3, L"-92233720368547759", kAmountRange, nullptr},
        {3, L"92233720368547758.08", kAmountRange, nullptr},
        {3, L"99999999999999999999", kAmountRange, nullptr},
        {3, L"1.234", L"必须是金额", nullptr},
        {4, L"9223372036854775807", L"必须是 0 到 92233720368547758.07 之间的金额", nullptr},
        {5, L"9223372036854775807", L"", L"9223372036854775807"},
        {6, L"922337204", L"必须是 -922337203.6854775808 到 922337203.6854775807 之间的最多 10 位小数的数", nullptr},
    };
    for (const auto& c : cases) {
        const CFieldDef& f = def.Fields()[static_cast<size_t>(c.field)];
        EXPECT_EQ(CheckFieldValue(f, c.text), c.problem) << Utf8(c.text);
        // A refused value has no saved form, so the null entries stop here.
        if (!c.saved) continue;
        const std::wstring saved = NormalizeFieldValue(f, c.text);
        EXPECT_EQ(saved, c.saved) << Utf8(c.text);
        // What normalising yields must pass the same check again, otherwise a saved form would be
        // reported as wrong when it is next read.
        EXPECT_EQ(CheckFieldValue(f, saved), L"") << Utf8(saved);
    }
}

// Each of these used to be a question of whether the reader would crash, hang or half-load;
// each must be one clear message naming the problem.
TEST(CFormDefinitionTest, HostileDefinitionsGiveOneClearMessage)
{
    std::wstring manyFields, manyOptions, deep;
    for (int i = 0; i < 100000; ++i) manyFields += L"<field id=\"f" + std::to_wstring(i) + L"\"/>";
    for (int i = 0; i < 100000; ++i) manyOptions += L"<option value=\"" + std::to_wstring(i) + L"\"/>";
    // Opened and closed equally often, so the text is well formed and the complaint has to be
    // about the unknown element, not about a missing end tag.
    for (int i = 0; i < 100000; ++i) deep += L"<x>";
    for (int i = 0; i < 100000; ++i) deep += L"</x>";
    struct Case {
        std::wstring xml;
        const wchar_t* expected;
    } cases[] = {
        {L"<form-definition version=\"1\" id=\"T1\"><field id=\"a\"", L"第1行"},
        {L"this is not xml", L"不是 XML 文档"},
        {L"", L"不是 XML 文档"},
        {Definition(manyFields), L"项目过多"},
        {Definition(L"<field id=\"c\" type=\"choice\">" + manyOptions + L"</field>"), L"选项过多"},
        {Definition(deep), L"未知的元素 <x>"},
        {Definition(L"<field id=\"a\" type=\"money\"/>"), L"类型 \"money\" 未知"},
        {Definition(L"<field id=\"a\" type=\"amount\" min=\"0\" default=\"-1\"/>"), L"默认值 \"-1\" 不符合本项的规则: 必须是不小于 0 的金额"},
        {Definition(L"<field id=\"a\" format=\"phone\" default=\"12\"/>"), L"不是有效的电话号码"},
        {Definition(L"<field id=\"a\"/><field id=\"a\"/>"), L"重复"},
        {Definition(L"<field id=\"L5\"/>"), L"行号引用"},
        {L"<form-definition version=\"2\" id=\"T1\"/>", L"格式版本 2 比本程序支持的 (1) 新"},
        {L"<form-definition id=\"T1\"/>", L"缺少格式版本"},
        {L"<form-template version=\"1\" form=\"T1\"/>", L"根元素应为 <form-definition>"},
        {Definition(L"<field id=\"a\" colour=\"red\"/>"), L"未知的属性 colour"},
    };
    for (const Case& c : cases) {
        CFormDefinition def;
        std::wstring error;
        // Only the first 80 characters are printed on failure, since some of these texts run to
        // more than a million.
        EXPECT_FALSE(def.LoadText(c.xml, error)) << Utf8(c.xml.substr(0, 80));
        EXPECT_TRUE(Contains(error, c.expected)) << Utf8(error);
        // The document name appears in the message although the text came from memory and not from
        // a file.
        EXPECT_TRUE(Contains(error, L"form-definition.xml")) << Utf8(error);
    }
}

TEST(CFormDefinitionTest, HostileTemplatesGiveOneClearMessage)
{
    std::wstring deep;
    for (int i = 0; i < 100000; ++i) deep += L"<section>";
    struct Case {
        std::wstring xml;
        const wchar_t* expected;
    } cases[] = {
        {L"<form-template version=\"1\" form=\"T1\"><section>", L"第1行"},
        {L"<form-template version=\"1\" form=\"T1\">" + deep, L"第1行"},
        {Template(L"<line><cell text=\"a\"/><cell text=\"b\"/><cell text=\"c\"/></line>"), L"多于列数"},
        {Template(L"<line no=\"1\"/><line no=\"1\"/>"), L"行次 1 重复"},
        {Template(L"<repeat group=\"g\"/>"), L"没有 <line>"},
        {L"<form-template version=\"1\" form=\"T1\"/>", L"没有 <section>"},
        {L"<form-template version=\"9\" form=\"T1\"/>", L"格式版本 9"},
    };
    for (const Case& c : cases) {
        CFormTemplate t;
        std::wstring error;
        EXPECT_FALSE(t.LoadText(c.xml, error)) << Utf8(c.xml.substr(0, 80));
        EXPECT_TRUE(Contains(error, c.expected)) << Utf8(error);
    }
    // A template naming a field the definition lacks, or one of another form.
    CFormModel model;
    // The problems below show only when both halves meet: each text is acceptable by itself, and
    // Build compares the template's fields and form id with the definition.
    std::wstring error;
    EXPECT_FALSE(Build(model, Template(Line(1, L"nothere")), Definition(L"<field id=\"a\"/>"), error));
    EXPECT_TRUE(Contains(error, L"定义中没有项目 nothere")) << Utf8(error);
    // The second argument of Template is the form it claims to belong to, here different from the
    // T1 of the definition.
    EXPECT_FALSE(Build(model, Template(Line(1, L"a"), L"OTHER"), Definition(L"<field id=\"a\"/>"), error));
    EXPECT_TRUE(Contains(error, L"模板属于表单 OTHER")) << Utf8(error);
}

TEST(CFormDefinitionTest, FilesThatAreNotTextOrTooLarge)
{
    TempFolder folder(L"quill-def");
    // The two bytes FF FE stand inside the label, not at the start of the file, so they are no
    // byte order mark, and neither byte can occur in UTF-8.
    const std::wstring path =
        folder.WriteFile(L"definition.xml", "<form-definition version=\"1\" id=\"T1\"><field id=\"a\" label=\"\xff\xfe\"/></form-definition>");
    CFormDefinition def;
    std::wstring error;
    EXPECT_FALSE(def.LoadFile(path, error));
    EXPECT_TRUE(Contains(error, L"不是 UTF-8")) << Utf8(error);
    // Written under the same name, so path stays valid. It is 9 MiB of spaces, which is not XML
    // either; the expected message shows that size is judged before content.
    folder.WriteFile(L"definition.xml", std::string(9 << 20, ' '));
    EXPECT_FALSE(def.LoadFile(path, error));
    EXPECT_TRUE(Contains(error, L"文件过大")) << Utf8(error);
    ::DeleteFileW(path.c_str());
    EXPECT_FALSE(def.LoadFile(path, error));
    EXPECT_TRUE(Contains(error, L"不存在")) << Utf8(error);
}

// Labels in every length of UTF-8 come through whole; byte sequences that are not UTF-8
// (stray continuation bytes, overlong forms, encoded surrogates, past U+10FFFF, cut short)
// make the file undecodable instead of turning into other characters.
TEST(CFormDefinitionTest, FilesDecodeAsStrictUtf8)
{
    TempFolder folder(L"quill-utf8");
    struct Case {
        // The accepted labels take one, two, three and four bytes per character, up to U+10FFFF
        // itself. Among the refused ones, ED A0 80 would be the surrogate U+D800 and F4 90 80 80
        // would be U+110000, one past the last code point.
        std::string label;
        const wchar_t* expected; // null: not UTF-8
    } cases[] = {
        {"plain", L"plain"},
        {"\xC3\xA9\xE9\xA1\xB9", L"\u00E9\u9879"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"\x80", nullptr},
        {"\xC0\x80", nullptr},
        {"\xE0\x80\xAF", nullptr},
        {"\xED\xA0\x80", nullptr},
        {"\xF4\x90\x80\x80", nullptr},
        {"\xE9\xA1", nullptr},
        {"\xF8\x88\x80\x80\x80", nullptr},
    };
    for (const Case& c : cases) {
        // The label sits in the middle of the file, so the sequence E9 A1 that lacks its third
        // byte is followed by the closing quote; a decoder must not take that quote as part of the
        // character.
        const std::wstring path = folder.WriteFile(
            L"definition.xml", "<form-definition version=\"1\" id=\"T1\"><field id=\"a\" label=\"" + c.label + "\"/></form-definition>");
        CFormDefinition def;
        std::wstring error;
        const bool loaded = def.LoadFile(path, error);
        EXPECT_EQ(loaded, c.expected != nullptr) << c.label;
        // The check on loaded matters because the expectation above does not stop the test:
        // without it, an unexpected failure would go on to index an empty field list.
        if (c.expected && loaded) {
            EXPECT_EQ(def.Fields()[0].label, c.expected) << c.label;
        } else if (!c.expected) {
            EXPECT_TRUE(Contains(error, L"不是 UTF-8")) << c.label << " " << Utf8(error);
        }
    }
}

// Messages name the line of the file as an editor shows it, also after characters that take
// several bytes in UTF-8 or two units in UTF-16, and with a byte order mark before them.
TEST(CFormDefinitionTest, MessagesFromFilesNameTheirLine)
{
    TempFolder folder(L"quill-lines");
    const std::string head = "\xEF\xBB\xBF<form-definition version=\"1\" id=\"T1\">\n"
                             "  <field id=\"a\" label=\"\xE9\xA1\xB9\xF0\x9F\x98\x80\"/>\n";
    struct Case {
        std::string rest;
        const wchar_t* expected;
    } cases[] = {
        {"\n  <field id=\"a\"/>\n</form-definition>\n", L"第4行: 项目编号 a 重复"},
        {"  <field id=\"b\" label=\"\xF0\x9F\x98\x80\"/>\n  <field id=\"c\"\n", L"第4行"}, // not closed
        {"  <field id=\"b\" type=\"money\"/>\n</form-definition>\n", L"第3行: 项目 b 的类型"},
        {"  <rule test=\"\"/>\n</form-definition>\n", L"第3行: 规则需要"},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder.WriteFile(L"definition.xml", head + c.rest);
        CFormDefinition def;
        std::wstring error;
        EXPECT_FALSE(def.LoadFile(path, error)) << c.rest;
        EXPECT_TRUE(Contains(error, c.expected)) << Utf8(error);
    }
}

// A UTF-16 file keeps its units as they are, a pair for a character beyond the first plane
// included; an odd byte count after the mark is not UTF-16.
TEST(CFormDefinitionTest, ReadsUtf16FilesWithTheirByteOrderMark)
{
    TempFolder folder(L"quill-utf16");
    const std::wstring xml = L"<form-definition version=\"1\" id=\"T1\"><field id=\"a\" label=\"项\xD83D\xDE00\"/></form-definition>";
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the FF FE mark. A wchar_t on Windows is one 16-bit unit, so two
    // bytes hold it completely and the surrogate pair is written as two units.
    for (wchar_t c : xml) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    CFormDefinition def;
    std::wstring error;
    ASSERT_TRUE(def.LoadFile(folder.WriteFile(L"definition.xml", bytes), error)) << Utf8(error);
    EXPECT_EQ(def.Fields()[0].label, L"项\xD83D\xDE00");
    // One extra byte leaves half a unit at the end. The whole file is refused, with the same
    // message as for bad UTF-8, and the byte is not just dropped.
    EXPECT_FALSE(def.LoadFile(folder.WriteFile(L"definition.xml", bytes + "x"), error));
    EXPECT_TRUE(Contains(error, L"不是 UTF-8")) << Utf8(error);
}
