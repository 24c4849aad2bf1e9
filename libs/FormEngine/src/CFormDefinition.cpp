/*
 * Loads a form definition from XML and also judges and tidies the values entered into its fields.
 * The reader goes through the document once in order, appending to flat lists of fields, groups
 * and rules, and stops at the first problem with its position in the error text. Groups refer to
 * their fields by index, and a hash index from id to field position is updated after every append,
 * since duplicate checks query it during loading. Default texts pass through the same checking and
 * normalizing functions as entered values, so both obey the same rules.
 */
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CXmlSource.h"
#include "FormEngine/FormatChecks.h"
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <cwctype>
#include <set>

namespace FormEngine {

namespace {

struct TypeName {
    const wchar_t* name;
    FieldType type;
};
const TypeName kTypes[] = {
    {L"text", FieldType::Text},     {L"integer", FieldType::Integer}, {L"amount", FieldType::Amount},
    {L"decimal", FieldType::Decimal}, {L"date", FieldType::Date},   {L"choice", FieldType::Choice},
    {L"check", FieldType::Check},
};

struct FormatName {
    const wchar_t* name;
    FieldFormat format;
};
const FormatName kFormats[] = {
    {L"digits", FieldFormat::Digits},
    {L"credit-code", FieldFormat::CreditCode},
    {L"id-number", FieldFormat::IdentityNumber},
    {L"phone", FieldFormat::Phone},
};

// Used for the root, groups and rules. An attribute outside the list is an error rather than
// ignored, so a misspelt name is reported instead of silently losing its effect.
bool HasOnly(const pugi::xml_node& node, std::initializer_list<const wchar_t*> allowed, std::wstring& unknown)
{
    for (pugi::xml_attribute a : node.attributes()) {
        const wchar_t* given = a.name();
        bool ok = false;
        // The first letters tell most names apart without comparing whole strings.
        for (const wchar_t* name : allowed) ok = ok || (given[0] == name[0] && wcscmp(given, name) == 0);
        if (!ok) {
            unknown = a.name();
            return false;
        }
    }
    return true;
}

// A field's attributes, by their place in kFieldAttributes.
enum FieldAttribute { kId, kLabel, kType, kScale, kFormat, kBind, kRequired, kReadOnly, kLength, kMinLength, kMaxLength,
                      kMin, kMax, kDefault, kFormula, kFieldAttributeCount };
const wchar_t* const kFieldAttributes[kFieldAttributeCount] = {
    L"id", L"label", L"type", L"scale", L"format", L"bind", L"required", L"readonly", L"length",
    L"minlength", L"maxlength", L"min", L"max", L"default", L"formula"};

// An element's attributes in one pass, each by the place of its name in names (the first of
// a repeated name, as a lookup by name answers); false with the first name not among them.
// A form has thousands of fields: looking each attribute up by name went over the element's
// attributes once per name.
template <size_t N>
bool ReadAttributes(const pugi::xml_node& node, const wchar_t* const (&names)[N], pugi::xml_attribute (&found)[N], std::wstring& unknown)
{
    // found must come in with empty handles. Names that do not occur keep theirs, and pugixml
    // answers those with an empty value or the default given to as_string, so callers need no
    // separate test for absence.
    for (pugi::xml_attribute a : node.attributes()) {
        const wchar_t* given = a.name();
        size_t k = 0;
        while (k < N && !(given[0] == names[k][0] && wcscmp(given, names[k]) == 0)) ++k;
        if (k == N) {
            unknown = given;
            return false;
        }
        if (!found[k]) found[k] = a;
    }
    return true;
}

// Only the exact lower-case words count; "1" or "True" is refused. Callers supply the default for
// a missing attribute as text.
bool ParseBoolText(const wchar_t* text, bool& out)
{
    if (wcscmp(text, L"true") == 0) out = true;
    else if (wcscmp(text, L"false") == 0) out = false;
    else return false;
    return true;
}

bool ParseCount(const wchar_t* text, int limit, int& out)
{
    if (!*text) return false;
    long long n = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9') return false;
        n = n * 10 + (*p - L'0');
        // Tested after every digit, so n never grows past limit * 10 + 9 and a long run of digits
        // cannot overflow. With limit 200, "2000" passes 200 and fails on its last digit.
        if (n > limit) return false;
    }
    out = static_cast<int>(n);
    return true;
}

// Text made only of spaces gives an empty string, because b runs up to e.
std::wstring Trimmed(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(text[b])) ++b;
    while (e > b && std::iswspace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The scale a number of this field keeps, and whether the text is one.
bool ParseNumber(const CFieldDef& f, const std::wstring& text, CDecimal& value)
{
    if (!CDecimal::Parse(Trimmed(text), value)) return false;
    const int allowed = f.type == FieldType::Integer ? 0 : f.scale;
    // Trailing zeros do not count as decimals: "3.00" is a valid integer, while "1.234" is refused
    // for an amount with its two decimals.
    return value.Normalized().Scale() <= allowed;
}

std::wstring NumberNoun(const CFieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer: return L"整数";
    case FieldType::Amount: return L"金额";
    // A decimal field with scale 0 is described to the user as a whole number.
    default: return f.scale == 0 ? L"整数" : L"最多 " + std::to_wstring(f.scale) + L" 位小数的数";
    }
}

// "必须是不小于 0 的金额": what a value of the field must be, in one phrase. withLimits also
// names the largest and smallest values the field's decimals can hold where its own min and
// max say nothing tighter.
std::wstring Expected(const CFieldDef& f, bool withLimits = false)
{
    const bool date = f.type == FieldType::Date;
    std::wstring noun = date ? L"日期 (年-月-日)" : NumberNoun(f);
    if (withLimits && !date) {
        const int scale = f.type == FieldType::Integer ? 0 : f.scale;
        // The extremes of the mantissa at the field's scale: with two decimals the highest is
        // 92233720368547758.07.
        const CDecimal lowest(INT64_MIN, scale), highest(INT64_MAX, scale);
        // The field's own limit is quoted when it is the tighter one, in the spelling the
        // definition used.
        const std::wstring low = f.hasMin && f.minValue.Compare(lowest) > 0 ? f.minText : lowest.ToString();
        const std::wstring high = f.hasMax && f.maxValue.Compare(highest) < 0 ? f.maxText : highest.ToString();
        return L"必须是 " + low + L" 到 " + high + L" 之间的" + noun;
    }
    if (f.hasMin && f.hasMax) return L"必须是 " + f.minText + L" 到 " + f.maxText + L" 之间的" + noun;
    if (f.hasMin) return std::wstring(date ? L"必须是不早于 " : L"必须是不小于 ") + f.minText + L" 的" + noun;
    if (f.hasMax) return std::wstring(date ? L"必须是不晚于 " : L"必须是不大于 ") + f.maxText + L" 的" + noun;
    return L"必须是" + noun;
}

// A sign, digits and at most maxDecimals decimals, whether or not the digits fit a mantissa.
bool IsPlainNumber(const std::wstring& text, int maxDecimals)
{
    // Separates numbers that are merely too long from text that is no number. A string of thirty
    // digits fails to parse but passes here, so CheckFieldValue can name the possible range.
    // Unlike ParseNumber it counts trailing zeros as decimals.
    size_t i = text.empty() || (text[0] != L'-' && text[0] != L'+') ? 0 : 1;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == L'.' && !point) {
            point = true;
            continue;
        }
        if (text[i] < L'0' || text[i] > L'9') return false;
        ++digits;
        if (point) ++decimals;
    }
    return digits > 0 && decimals <= maxDecimals;
}

// "2024-1-5" and "2024/01/05" as "2024-01-05".
std::wstring CanonicalDate(const std::wstring& text)
{
    // Text of any other shape comes back trimmed but otherwise unchanged, and callers leave the
    // verdict to ParseDate. The same goes for impossible dates: "2024-13-40" has the right shape
    // and passes through.
    std::wstring t = Trimmed(text);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (wchar_t c : t) {
        if (c == L'-' || c == L'/' || c == L'.') {
            // Leaving at a third separator also keeps part within the three-element arrays.
            if (++part > 2) return t;
        } else if (c >= L'0' && c <= L'9' && digits[part] < 4) {
            parts[part] = parts[part] * 10 + (c - L'0');
            ++digits[part];
        } else {
            return t;
        }
    }
    // Needs a four-digit year and a month and day of one or two digits each, so the result is ten
    // characters and fits buf.
    if (part != 2 || digits[0] != 4 || digits[1] == 0 || digits[2] == 0 || digits[1] > 2 || digits[2] > 2) return t;
    wchar_t buf[16];
    swprintf(buf, 16, L"%04d-%02d-%02d", parts[0], parts[1], parts[2]);
    return buf;
}

// A text of a named format as it is checked and saved: without surrounding spaces, and an
// identity number's check character x as the X it stands for.
std::wstring FormattedText(const CFieldDef& f, const std::wstring& text)
{
    // Without a named format the text keeps its surrounding spaces, and they count towards its
    // length.
    if (f.format == FieldFormat::None) return text;
    std::wstring t = Trimmed(text);
    if (f.format == FieldFormat::IdentityNumber && t.size() == 18 && t[17] == L'x') t[17] = L'X';
    return t;
}

std::wstring CheckText(const CFieldDef& f, const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    // A negative limit means none. Equal limits are handled first so that the message names the
    // one permitted length rather than a minimum or maximum.
    if (f.minLength >= 0 && f.minLength == f.maxLength && length != f.minLength)
        return L"必须是 " + std::to_wstring(f.minLength) + L" 个字符";
    if (f.maxLength >= 0 && length > f.maxLength) return L"最多 " + std::to_wstring(f.maxLength) + L" 个字符";
    if (f.minLength >= 0 && length < f.minLength) return L"至少 " + std::to_wstring(f.minLength) + L" 个字符";
    switch (f.format) {
    case FieldFormat::Digits: return IsDigitsOnly(text) ? L"" : L"只能是数字";
    case FieldFormat::CreditCode:
        if (IsCreditCode(text)) return L"";
        // An 18-character text for which a check character can be computed gets a message about
        // that character alone; other failures get the general one. Identity numbers follow the
        // same pattern, with the birth date told apart as well.
        if (text.size() == 18 && CreditCodeCheckChar(text) != 0) return L"统一社会信用代码的校验位不对";
        return L"不是有效的统一社会信用代码 (18 位数字或大写字母)";
    case FieldFormat::IdentityNumber:
        if (IsIdentityNumber(text)) return L"";
        if (text.size() == 18 && IdentityCheckChar(text) != 0)
            return HasIdentityBirthDate(text) ? L"居民身份证号码的校验位不对" : L"居民身份证号码中的出生日期不对";
        return L"不是有效的居民身份证号码 (18 位)";
    case FieldFormat::Phone: return IsPhoneNumber(text) ? L"" : L"不是有效的电话号码 (手机号或 区号-号码)";
    default: return L"";
    }
}

} // namespace

// Check fields count as numeric too. Code that means numbers with digits has to exclude them
// itself, as Bound and the formula test in Field do.
bool CFieldDef::IsNumeric() const
{
    return type == FieldType::Integer || type == FieldType::Amount || type == FieldType::Decimal || type == FieldType::Check;
}

bool IsPlainId(const std::wstring& id)
{
    if (id.empty() || id.size() > 64) return false;
    // iswalpha depends on the locale, so the bound of 128 keeps the first character within ASCII.
    // Digits and hyphens are allowed only after it.
    if (!(std::iswalpha(id[0]) && id[0] < 128) && id[0] != L'_') return false;
    for (wchar_t c : id)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-'))
            return false;
    return true;
}

// Returns an empty string for an acceptable value and otherwise the message to show. Emptiness is
// judged first, so an optional field left blank never meets its format, length or range rules.
std::wstring CheckFieldValue(const CFieldDef& f, const std::wstring& text)
{
    if (text.empty()) return f.required ? L"必须填写" : L"";
    switch (f.type) {
    case FieldType::Text: {
        // Checked in the form it will be saved in, so spaces around a formatted text neither fail
        // the format nor count towards its length.
        const std::wstring value = FormattedText(f, text);
        // Spaces alone fill nothing in.
        if (value.empty() || (f.required && Trimmed(value).empty())) return f.required ? L"必须填写" : L"";
        return CheckText(f, value);
    }
    case FieldType::Integer:
    case FieldType::Amount:
    case FieldType::Decimal: {
        const int scale = f.type == FieldType::Integer ? 0 : f.scale;
        CDecimal v, kept;
        // A number whose digits the field cannot keep with its decimals would be saved
        // without them, or overflow every line computed from it: it is refused here.
        if (!ParseNumber(f, text, v)) return Expected(f, IsPlainNumber(Trimmed(text), scale));
        // Parsing keeps only the decimals typed, so 92233720368547759 parses, but as an amount it
        // needs 100 times that mantissa and no longer fits. The message then states the range.
        if (!v.Round(scale, kept)) return Expected(f, true);
        if ((f.hasMin && v.Compare(f.minValue) < 0) || (f.hasMax && v.Compare(f.maxValue) > 0)) return Expected(f);
        return L"";
    }
    case FieldType::Date: {
        int day = 0;
        // Dates are compared as day numbers, with both limits included.
        if (!ParseDate(CanonicalDate(text), day) || (f.hasMin && day < f.minDate) || (f.hasMax && day > f.maxDate))
            return Expected(f);
        return L"";
    }
    case FieldType::Choice:
        for (const CFieldOption& o : f.options)
            if (o.value == text) return L"";
        return L"必须是列出的选项之一";
    case FieldType::Check:
        // For a required box "0" is a well-formed answer but not a sufficient one.
        if (text == L"1" || text == L"0") return f.required && text == L"0" ? L"必须勾选" : L"";
        return L"必须是 1 (勾选) 或 0";
    }
    return L"";
}

// Gives the spelling that is stored: for an amount "1.5" becomes "1.50", for an integer " 3.0 "
// becomes "3". Text that cannot be read as the field's type is returned as typed, so nothing
// entered is lost and CheckFieldValue can still report it.
std::wstring NormalizeFieldValue(const CFieldDef& f, const std::wstring& text)
{
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Amount:
    case FieldType::Decimal: {
        CDecimal v;
        if (!ParseNumber(f, text, v)) return text;
        std::wstring s = v.ToString(f.type == FieldType::Integer ? 0 : f.scale);
        return s.empty() ? text : s;
    }
    case FieldType::Date: {
        std::wstring canonical = CanonicalDate(text);
        int day = 0;
        return ParseDate(canonical, day) ? canonical : text;
    }
    case FieldType::Text: return FormattedText(f, text);
    default: return text;
    }
}

// Reads one document into a definition; stops at the first problem.
class CFormDefinition::Reader {
public:
    Reader(const CXmlSource& source, CFormDefinition& def, std::wstring& error) : m_src(source), m_def(def), m_error(error) {}

    bool Read()
    {
        if (!m_src.CheckRoot(L"form-definition", kFormatVersion, m_error)) return false;
        pugi::xml_node root = m_src.Document().document_element();
        std::wstring unknown;
        if (!HasOnly(root, {L"version", L"id", L"form-version", L"title"}, unknown)) return Fail(root, L"未知的属性 " + unknown);
        m_def.m_strId = root.attribute(L"id").value();
        m_def.m_strTitle = root.attribute(L"title").value();
        if (!IsPlainId(m_def.m_strId)) return Fail(root, L"表单编号 (id) 应为字母、数字、_ 或 -");
        // ParseCount lets zero through, hence the separate test. A missing attribute counts as
        // version 1.
        if (!ParseCount(root.attribute(L"form-version").as_string(L"1"), 1000000, m_def.m_nFormVersion) || m_def.m_nFormVersion < 1)
            return Fail(root, L"表单版本 (form-version) 应为正整数");
        // A large form would otherwise regrow its field list and index many times.
        const size_t children = static_cast<size_t>(std::distance(root.children().begin(), root.children().end()));
        // Every child is counted, rules, groups and comments included, so this is only an
        // estimate; fields inside groups are not in it. The cap keeps an oversized document from
        // reserving more than Field would accept.
        m_def.m_fields.reserve(std::min(children, kMaxFields));
        m_def.ReserveIndex(std::min(children, kMaxFields));
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::wstring name = child.name();
            // Document order matters, because duplicates are judged only against what has been
            // read so far. Fail returns false, so an unknown element ends the loop like any other
            // problem.
            bool ok = name == L"field" ? Field(child, -1) : name == L"group" ? Group(child) : name == L"rule" ? Rule(child, -1)
                                                                                                           : Fail(child, L"未知的元素 <" + name + L">");
            if (!ok) return false;
        }
        return true;
    }

private:
    bool Fail(const pugi::xml_node& node, const std::wstring& what)
    {
        m_error = m_src.Where(node) + what;
        return false;
    }

    // The field's type must already be set, since it decides whether the limit is read as a date
    // or a number. An absent attribute is no error and leaves the limit off. The text is kept
    // beside the parsed value for use in messages.
    bool Bound(const pugi::xml_node& node, CFieldDef& f, const pugi::xml_attribute& a, bool isMin)
    {
        if (!a) return true;
        const wchar_t* attr = a.name();
        std::wstring text = a.value();
        if (f.type == FieldType::Date) {
            int day = 0;
            if (!ParseDate(text, day)) return Fail(node, std::wstring(attr) + L" 应为日期 (年-月-日)");
            (isMin ? f.minDate : f.maxDate) = day;
        } else if (f.IsNumeric() && f.type != FieldType::Check) {
            CDecimal v;
            if (!CDecimal::Parse(text, v)) return Fail(node, std::wstring(attr) + L" 应为数字");
            (isMin ? f.minValue : f.maxValue) = v;
        } else {
            return Fail(node, std::wstring(attr) + L" 只用于数值和日期");
        }
        (isMin ? f.hasMin : f.hasMax) = true;
        (isMin ? f.minText : f.maxText) = text;
        return true;
    }

    bool Field(const pugi::xml_node& node, int group)
    {
        if (m_def.m_fields.size() >= kMaxFields) return Fail(node, L"项目过多 (最多 " + std::to_wstring(kMaxFields) + L" 个)");
        std::wstring unknown;
        pugi::xml_attribute attrs[kFieldAttributeCount];
        if (!ReadAttributes(node, kFieldAttributes, attrs, unknown)) return Fail(node, L"未知的属性 " + unknown);
        CFieldDef f;
        f.id = attrs[kId].value();
        f.label = attrs[kLabel].value();
        f.group = group;
        f.sourceLine = m_src.LineOf(node);
        if (!IsPlainId(f.id)) return Fail(node, L"项目编号 (id) \"" + f.id + L"\" 应为字母、数字、_ 或 -");
        int line = 0;
        // Refuses ids that read as line references: "L12" and "l5" fail, while "L12a" and a lone
        // "L" pass because the rest is not a count.
        if ((f.id[0] == L'L' || f.id[0] == L'l') && ParseCount(f.id.c_str() + 1, 1000000, line))
            return Fail(node, L"项目编号 " + f.id + L" 与行号引用 (L加数字) 相同");
        // Fields and groups share one set of names, so each kind is checked against both.
        if (m_def.FindField(f.id) >= 0 || m_def.FindGroup(f.id) >= 0) return Fail(node, L"项目编号 " + f.id + L" 重复");
        if (f.label.empty()) f.label = f.id;
        const wchar_t* type = attrs[kType].as_string(L"text");
        bool known = false;
        for (const TypeName& t : kTypes)
            if (wcscmp(type, t.name) == 0) f.type = t.type, known = true;
        if (!known) return Fail(node, L"项目 " + f.id + L" 的类型 \"" + type + L"\" 未知");
        // Amounts have two decimals and cannot change that; the scale attribute is for decimal
        // fields, which also get two when it is missing. All other types have none.
        f.scale = f.type == FieldType::Amount ? 2 : 0;
        if (const pugi::xml_attribute& a = attrs[kScale]) {
            if (f.type != FieldType::Decimal || !ParseCount(a.value(), 10, f.scale)) return Fail(node, L"scale 只用于 decimal, 为 0 到 10");
        } else if (f.type == FieldType::Decimal) {
            f.scale = 2;
        }
        if (const pugi::xml_attribute& a = attrs[kFormat]) {
            bool found = false;
            for (const FormatName& n : kFormats)
                if (wcscmp(a.value(), n.name) == 0) f.format = n.format, found = true;
            if (!found || f.type != FieldType::Text) return Fail(node, L"格式 \"" + std::wstring(a.value()) + L"\" 未知或不用于文本项目");
        }
        if (const pugi::xml_attribute& a = attrs[kBind]) {
            if (wcscmp(a.value(), L"account") == 0) f.binding = FieldBinding::Account;
            else if (wcscmp(a.value(), L"tenant") == 0) f.binding = FieldBinding::Tenant;
            else return Fail(node, L"bind 应为 account 或 tenant");
            if (f.type != FieldType::Text || group >= 0) return Fail(node, L"只有重复行以外的文本项目可以绑定");
        }
        if (!ParseBoolText(attrs[kRequired].as_string(L"false"), f.required) ||
            !ParseBoolText(attrs[kReadOnly].as_string(L"false"), f.readOnly))
            return Fail(node, L"required 和 readonly 应为 true 或 false");
        if (!Lengths(node, attrs, f) || !Bound(node, f, attrs[kMin], true) || !Bound(node, f, attrs[kMax], false)) return false;
        // Both limits have the same kind here, as Bound parses them by the field's type. Equal
        // limits are allowed and leave a single possible value.
        if (f.hasMin && f.hasMax && (f.type == FieldType::Date ? f.minDate > f.maxDate : f.minValue.Compare(f.maxValue) > 0))
            return Fail(node, L"min 大于 max");
        f.formula = attrs[kFormula].value();
        if (f.IsComputed() && (!f.IsNumeric() || f.type == FieldType::Check)) return Fail(node, L"只有数值项目可以有公式");
        // Must come before the default is checked, because a choice's default has to be among the
        // options.
        if (f.type == FieldType::Choice && !Options(node, f)) return false;
        if (f.type != FieldType::Choice && node.first_child().type() == pugi::node_element)
            return Fail(node.first_child(), L"只有选择项目可以有 <option>");
        f.defaultText = attrs[kDefault].value();
        if (!f.defaultText.empty()) {
            // The default is checked as if the field were optional. A required box may thus start
            // at "0" and leave the ticking to the user, although "0" fails as a final answer.
            CFieldDef relaxed = f;
            relaxed.required = false;
            std::wstring problem = CheckFieldValue(relaxed, f.defaultText);
            if (!problem.empty()) return Fail(node, L"项目 " + f.id + L" 的默认值 \"" + f.defaultText + L"\" 不符合本项的规则: " + problem);
            f.defaultText = NormalizeFieldValue(f, f.defaultText);
        }
        m_def.m_fields.push_back(std::move(f));
        // Has to follow the append directly, since it indexes the last field in the list. Without
        // it the next duplicate check would miss this id.
        m_def.IndexLastField();
        if (group >= 0) m_def.m_groups[group].fields.push_back(static_cast<int>(m_def.m_fields.size() - 1));
        return true;
    }

    bool Lengths(const pugi::xml_node& node, const pugi::xml_attribute (&attrs)[kFieldAttributeCount], CFieldDef& f)
    {
        // Handled in this fixed order whatever the order in the document, so the specific limits
        // override length: length 5 with maxlength 8 gives 5 to 8 characters.
        for (const FieldAttribute which : {kLength, kMinLength, kMaxLength}) {
            const pugi::xml_attribute& a = attrs[which];
            if (!a) continue;
            int n = 0;
            if (f.type != FieldType::Text || !ParseCount(a.value(), 100000, n))
                return Fail(node, std::wstring(kFieldAttributes[which]) + L" 只用于文本项目, 为非负整数");
            if (which == kLength) f.minLength = f.maxLength = n;
            else if (which == kMinLength) f.minLength = n;
            else f.maxLength = n;
        }
        if (f.minLength >= 0 && f.maxLength >= 0 && f.minLength > f.maxLength) return Fail(node, L"minlength 大于 maxlength");
        return true;
    }

    bool Options(const pugi::xml_node& node, CFieldDef& f)
    {
        std::set<std::wstring> values;
        for (pugi::xml_node o : node.children()) {
            if (o.type() != pugi::node_element) continue;
            if (wcscmp(o.name(), L"option") != 0) return Fail(o, L"选择项目下只能有 <option>");
            if (f.options.size() >= kMaxOptions) return Fail(o, L"选项过多 (最多 " + std::to_wstring(kMaxOptions) + L" 个)");
            CFieldOption option{o.attribute(L"value").value(), o.text().get()};
            // insert reports whether the value was new, so one expression catches both empty and
            // repeated values.
            if (option.value.empty() || !values.insert(option.value).second) return Fail(o, L"选项的 value 为空或重复");
            if (option.label.empty()) option.label = option.value;
            f.options.push_back(std::move(option));
        }
        if (f.options.empty()) return Fail(node, L"选择项目 " + f.id + L" 没有 <option>");
        return true;
    }

    bool Group(const pugi::xml_node& node)
    {
        std::wstring unknown;
        if (!HasOnly(node, {L"id", L"label", L"min-rows", L"max-rows", L"rows"}, unknown)) return Fail(node, L"未知的属性 " + unknown);
        CGroupDef g;
        g.id = node.attribute(L"id").value();
        g.label = node.attribute(L"label").value();
        if (!IsPlainId(g.id) || m_def.FindGroup(g.id) >= 0 || m_def.FindField(g.id) >= 0) return Fail(node, L"重复行组的编号 (id) 为空、不合规或重复");
        if (g.label.empty()) g.label = g.id;
        // Defaults are 0 for the minimum, 1 for the starting rows and 200 for the maximum. A group
        // with min-rows 3 must therefore state rows too, because the default of 1 would lie below
        // the minimum.
        if (!ParseCount(node.attribute(L"min-rows").as_string(L"0"), 1000, g.minRows) ||
            !ParseCount(node.attribute(L"max-rows").as_string(L"200"), 1000, g.maxRows) ||
            !ParseCount(node.attribute(L"rows").as_string(L"1"), 1000, g.initialRows) || g.maxRows < 1 || g.minRows > g.maxRows ||
            g.initialRows < g.minRows || g.initialRows > g.maxRows)
            return Fail(node, L"min-rows、rows、max-rows 应为 0 到 1000 的整数, 且依次不减");
        // Added before its children are read, because Field appends to the group by index and
        // looks for its id among the duplicates.
        m_def.m_groups.push_back(g);
        const int index = static_cast<int>(m_def.m_groups.size() - 1);
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::wstring name = child.name();
            bool ok = name == L"field" ? Field(child, index) : name == L"rule" ? Rule(child, index) : Fail(child, L"重复行组中未知的元素 <" + name + L">");
            if (!ok) return false;
        }
        // Looks at the stored group, since g is only the copy made before the fields were added.
        if (m_def.m_groups[index].fields.empty()) return Fail(node, L"重复行组 " + g.id + L" 没有项目");
        return true;
    }

    // The test expression is stored as text and the field name is not looked up, so a rule may
    // name a field that appears later. The position is kept along with them.
    bool Rule(const pugi::xml_node& node, int group)
    {
        std::wstring unknown;
        if (!HasOnly(node, {L"test", L"message", L"field"}, unknown)) return Fail(node, L"未知的属性 " + unknown);
        CRuleDef r{node.attribute(L"test").value(), node.attribute(L"message").value(), node.attribute(L"field").value(), group,
                   m_src.LineOf(node)};
        if (r.test.empty() || r.message.empty()) return Fail(node, L"规则需要 test 和 message");
        m_def.m_rules.push_back(std::move(r));
        return true;
    }

    const CXmlSource& m_src;
    CFormDefinition& m_def;
    std::wstring& m_error;
};

// Starts from an empty definition and fills it in place. After a failure it holds whatever was
// read before the problem, so the return value must be tested before it is used.
bool CFormDefinition::LoadFile(const std::wstring& path, std::wstring& error)
{
    *this = CFormDefinition();
    CXmlSource source;
    if (!source.LoadFile(path, error)) return false;
    m_strSource = source.Name();
    Reader reader(source, *this, error);
    return reader.Read();
}

bool CFormDefinition::LoadText(const std::wstring& xml, std::wstring& error)
{
    *this = CFormDefinition();
    CXmlSource source;
    if (!source.LoadText(xml, m_strSource, error)) return false;
    Reader reader(source, *this, error);
    return reader.Read();
}

namespace {

size_t HashOfId(const std::wstring& id)
{
    uint32_t h = 2166136261u; // FNV-1a
    // Mixes in whole characters rather than bytes. The values serve only the index in memory and
    // are not stored anywhere.
    for (wchar_t c : id) h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
    return h;
}

} // namespace

void CFormDefinition::ReserveIndex(size_t fields)
{
    // A power of two lets a mask replace the remainder, and at least twice as many slots as fields
    // leaves half of them free. For 100 fields the doubling from 16 stops at 256.
    size_t slots = 16;
    while (slots < 2 * fields) slots *= 2;
    if (slots <= m_fieldSlots.size()) return;
    m_fieldSlots.assign(slots, -1);
    const size_t mask = slots - 1;
    // Positions depend on the mask, so a larger table has to be filled again from the field list;
    // old slots cannot be copied over.
    for (size_t f = 0; f < m_fields.size(); ++f) {
        size_t i = HashOfId(m_fields[f].id) & mask;
        while (m_fieldSlots[i] >= 0) i = (i + 1) & mask;
        m_fieldSlots[i] = static_cast<int>(f);
    }
}

void CFormDefinition::IndexLastField()
{
    // Rebuilt with the field already in the list when it grows.
    if (2 * m_fields.size() > m_fieldSlots.size()) return ReserveIndex(2 * m_fields.size());
    const size_t mask = m_fieldSlots.size() - 1;
    // Linear probing: a taken slot passes the field on to the next one, wrapping at the end.
    size_t i = HashOfId(m_fields.back().id) & mask;
    while (m_fieldSlots[i] >= 0) i = (i + 1) & mask;
    m_fieldSlots[i] = static_cast<int>(m_fields.size() - 1);
}

int CFormDefinition::FindField(const std::wstring& id) const
{
    // Before anything is indexed there are no slots to probe, and the mask would wrap to the
    // largest size_t.
    if (m_fieldSlots.empty()) return -1;
    const size_t mask = m_fieldSlots.size() - 1;
    for (size_t i = HashOfId(id) & mask;; i = (i + 1) & mask) {
        const int f = m_fieldSlots[i];
        // A free slot proves the id absent, because insertion would have used it and entries are
        // never removed singly. The loop has no other end for an unknown id, so it depends on the
        // table never being full.
        if (f < 0) return -1;
        if (m_fields[static_cast<size_t>(f)].id == id) return f;
    }
}

// Compares ids one after another, as groups have no hash index; -1 means not found, as in
// FindField.
int CFormDefinition::FindGroup(const std::wstring& id) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id == id) return static_cast<int>(i);
    return -1;
}

} // namespace FormEngine
