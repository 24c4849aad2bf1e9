/*
 * Reads a <form-template> XML document into the sections, columns, lines and cells of a
 * CFormTemplate, stopping at the first problem. Both loaders reset the template, let CXmlSource
 * parse the text and hand the document to a Reader, which descends from root to section to line to
 * cell. The Reader writes straight into the template and keeps the counts and the taken line
 * numbers that hold for the whole form. A failing step puts a message with the source line into
 * the shared error string and returns false, which each caller passes up at once.
 */
#include "FormEngine/CFormTemplate.h"
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CXmlSource.h"
#include <algorithm>
#include <cwchar>
#include <iterator>

namespace FormEngine {

namespace {

// Also sizes the Reader's table of taken numbers. The message in Line() spells out 9999, so the
// two change together.
constexpr int kMaxLineNumber = 9999;
// Passed to Line() for a line outside a <repeat>; Line() tells the two cases apart by
// group.empty().
const std::wstring kNoGroup;

// Accepts plain decimal digits within lo to hi and leaves out untouched otherwise. Null or empty
// text, signs, spaces and points are refused; leading zeros are not, so "007" gives 7.
bool ParseInt(const wchar_t* text, int lo, int hi, int& out)
{
    if (!text || !*text) return false;
    long long n = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9') return false;
        n = n * 10 + (*p - L'0');
        // Tested after every digit, so n cannot overflow however long the text is: with hi 9999,
        // "10000" is refused at its fifth digit.
        if (n > hi) return false;
    }
    if (n < lo) return false;
    out = static_cast<int>(n);
    return true;
}

} // namespace

// Lives for one load. It holds references to the source, the template and the error string, so all
// three must outlive it.
class CFormTemplate::Reader {
public:
    Reader(const CXmlSource& source, CFormTemplate& t, std::wstring& error) : m_src(source), m_t(t), m_error(error) {}

    bool Read()
    {
        // Comes first because everything below relies on a root element of the right name and a
        // version this reader knows.
        if (!m_src.CheckRoot(L"form-template", kFormatVersion, m_error)) return false;
        pugi::xml_node root = m_src.Document().document_element();
        m_t.m_strFormId = root.attribute(L"form").value();
        m_t.m_strTitle = root.attribute(L"title").value();
        // An absent attribute leaves the member's initial value in place; one that is present but
        // empty replaces it and is refused by the check below.
        if (pugi::xml_attribute d = root.attribute(L"definition")) m_t.m_strDefinition = d.value();
        if (!IsPlainId(m_t.m_strFormId)) return Fail(root, L"表单编号 (form) 应为字母、数字、_ 或 -");
        if (m_t.m_strDefinition.empty()) return Fail(root, L"definition 为空");
        std::vector<CTemplateColumn> columns;
        for (pugi::xml_node child : root.children()) {
            // Text between the elements is also a child node, so it is passed over rather than
            // reported as unknown.
            if (child.type() != pugi::node_element) continue;
            const std::wstring name = child.name();
            if (name == L"columns") {
                // Each section copies the form's columns when it is read, so columns that came
                // later would miss the earlier sections. Columns() never succeeds with an empty
                // list, so a non-empty one means the element was already seen.
                if (!m_t.m_sections.empty() || !columns.empty()) return Fail(child, L"<columns> 应在所有 <section> 之前, 且只有一个");
                if (!Columns(child, columns)) return false;
            } else if (name == L"section") {
                if (!Section(child, columns)) return false;
            } else {
                return Fail(child, L"未知的元素 <" + name + L">");
            }
        }
        if (m_t.m_sections.empty()) return Fail(root, L"模板没有 <section>");
        return true;
    }

private:
    bool Fail(const pugi::xml_node& node, const std::wstring& what)
    {
        m_error = m_src.Where(node) + what;
        return false;
    }

    // Appends to columns, for the form as well as for a section; a caller that wants to replace a
    // list clears it first.
    bool Columns(const pugi::xml_node& node, std::vector<CTemplateColumn>& columns)
    {
        for (pugi::xml_node c : node.children()) {
            if (c.type() != pugi::node_element) continue;
            if (wcscmp(c.name(), L"column") != 0) return Fail(c, L"<columns> 下只能有 <column>");
            if (columns.size() >= 50) return Fail(c, L"列过多 (最多 50 列)");
            CTemplateColumn col;
            col.title = c.attribute(L"title").value();
            if (!ParseInt(c.attribute(L"width").as_string(L"100"), 10, 2000, col.width)) return Fail(c, L"列宽 (width) 应为 10 到 2000");
            // A column without a role keeps the default of CTemplateColumn; any other unknown role
            // is an error.
            const std::wstring role = c.attribute(L"role").value();
            if (role == L"line") col.role = ColumnRole::LineNumber;
            else if (role == L"unit") col.role = ColumnRole::Unit;
            else if (!role.empty()) return Fail(c, L"列的 role 应为 line 或 unit");
            columns.push_back(col);
        }
        if (columns.empty()) return Fail(node, L"<columns> 没有 <column>");
        return true;
    }

    bool Section(const pugi::xml_node& node, const std::vector<CTemplateColumn>& formColumns)
    {
        if (m_t.m_sections.size() >= 200) return Fail(node, L"分节过多 (最多 200 节)");
        CTemplateSection section;
        section.title = node.attribute(L"title").value();
        // Starts from the form's columns; a <columns> of the section's own replaces them as a
        // whole.
        section.columns = formColumns;
        // One allocation for the lines of a long section instead of regrowing it.
        const size_t children = static_cast<size_t>(std::distance(node.children().begin(), node.children().end()));
        // The count takes in text nodes too, so it may be high; the cap keeps it within what
        // Line() accepts for the whole form.
        section.lines.reserve(std::min(children, kMaxLines));
        // Needed because section.columns may already hold the form's columns, so its being filled
        // does not show that the section had its own.
        bool ownColumns = false;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const wchar_t* name = child.name();
            if (wcscmp(name, L"columns") == 0) {
                // Line() checks the width of a line against the columns known at that moment, so
                // they may not change once a line has been read.
                if (ownColumns || !section.lines.empty()) return Fail(child, L"节的 <columns> 应在其各行之前, 且只有一个");
                section.columns.clear();
                if (!Columns(child, section.columns)) return false;
                ownColumns = true;
            } else if (wcscmp(name, L"line") == 0) {
                if (!Line(child, section, kNoGroup)) return false;
            } else if (wcscmp(name, L"repeat") == 0) {
                if (!Repeat(child, section)) return false;
            } else {
                return Fail(child, L"未知的元素 <" + std::wstring(name) + L">");
            }
        }
        if (section.columns.empty()) return Fail(node, L"没有 <columns>");
        // Added when the whole section has been read, so a section that fails halfway does not get
        // into the template. A section without lines is accepted.
        m_t.m_sections.push_back(std::move(section));
        return true;
    }

    // Stores its single <line> once, marked with the group; the rows themselves are not expanded
    // here.
    bool Repeat(const pugi::xml_node& node, CTemplateSection& section)
    {
        const std::wstring group = node.attribute(L"group").value();
        if (group.empty()) return Fail(node, L"<repeat> 需要 group");
        int lines = 0;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            // The counter rises only for a <line>, thanks to the short circuit, and the second one
            // fails before it is read.
            if (wcscmp(child.name(), L"line") != 0 || ++lines > 1) return Fail(child, L"<repeat> 下只能有一个 <line>");
            if (!Line(child, section, group)) return false;
        }
        if (lines == 0) return Fail(node, L"<repeat> 没有 <line>");
        return true;
    }

    bool Line(const pugi::xml_node& node, CTemplateSection& section, const std::wstring& group)
    {
        // Counted over all sections, not per section, because the counter belongs to the Reader.
        if (++m_nLines > kMaxLines) return Fail(node, L"行过多 (最多 " + std::to_wstring(kMaxLines) + L" 行)");
        CTemplateLine line;
        line.group = group;
        line.unit = node.attribute(L"unit").value();
        line.sourceLine = m_src.LineOf(node);
        if (pugi::xml_attribute no = node.attribute(L"no")) {
            // One template line stands for many rows, so a fixed number on it would not be unique.
            if (!group.empty()) return Fail(node, L"重复行不能有行次 (no)");
            if (!ParseInt(no.value(), 1, kMaxLineNumber, line.number)) return Fail(node, L"行次 (no) 应为 1 到 9999 的整数");
            // Numbers are unique across the whole form. ParseInt() has already kept the index
            // within 1 to kMaxLineNumber.
            if (m_numbers[line.number]) return Fail(node, L"行次 " + std::wstring(no.value()) + L" 重复");
            m_numbers[line.number] = true;
        }
        int spans = 0;
        line.cells.reserve(4); // a line's few cells in one allocation
        for (pugi::xml_node c : node.children()) {
            if (c.type() != pugi::node_element) continue;
            if (wcscmp(c.name(), L"cell") != 0) return Fail(c, L"<line> 下只能有 <cell>");
            if (++m_nCells > kMaxCells) return Fail(c, L"单元格过多 (最多 " + std::to_wstring(kMaxCells) + L" 个)");
            CTemplateCell cell;
            cell.text = c.attribute(L"text").value();
            cell.field = c.attribute(L"field").value();
            // Both may be empty: such a cell is blank but still takes up its span.
            if (!cell.text.empty() && !cell.field.empty()) return Fail(c, L"单元格只能有 text 或 field 之一");
            if (!ParseInt(c.attribute(L"span").as_string(L"1"), 1, 50, cell.span)) return Fail(c, L"span 应为 1 到 50");
            const wchar_t* align = c.attribute(L"align").value();
            if (wcscmp(align, L"center") == 0) cell.align = CellAlign::Center;
            else if (wcscmp(align, L"right") == 0) cell.align = CellAlign::Right;
            else if (*align && wcscmp(align, L"left") != 0) return Fail(c, L"align 应为 left、center 或 right");
            // Exactly "true" makes the cell bold; any other value, or none, leaves it plain
            // without an error.
            cell.bold = wcscmp(c.attribute(L"bold").value(), L"true") == 0;
            spans += cell.span;
            line.cells.push_back(std::move(cell));
        }
        // Cells fill the plain columns alone. With columns line, plain, plain, unit there are 2 to
        // fill: two cells of span 1 fit, one of span 3 is refused. Fewer than the columns is
        // allowed.
        if (spans > PlainColumns(section)) return Fail(node, L"本行的单元格多于列数");
        section.lines.push_back(std::move(line));
        return true;
    }

    const CXmlSource& m_src;
    CFormTemplate& m_t;
    std::wstring& m_error;
    size_t m_nLines = 0;
    size_t m_nCells = 0;
    // One longer than the highest number, so that the number itself is the index; entry 0 stays
    // unused.
    std::vector<bool> m_numbers = std::vector<bool>(kMaxLineNumber + 1); // the line numbers taken
};

// Counts the columns a line's cells may cover, leaving out those with the line number or unit
// role.
int CFormTemplate::PlainColumns(const CTemplateSection& section)
{
    int n = 0;
    for (const CTemplateColumn& c : section.columns)
        if (c.role == ColumnRole::Plain) ++n;
    return n;
}

// On failure the previous content is gone and the template may hold the part read so far, so the
// result must be checked before it is used.
bool CFormTemplate::LoadFile(const std::wstring& path, std::wstring& error)
{
    *this = CFormTemplate();
    // A local is enough: the Reader copies the strings it keeps, so the template does not point
    // into the document afterwards.
    CXmlSource source;
    if (!source.LoadFile(path, error)) return false;
    m_strSource = source.Name();
    Reader reader(source, *this, error);
    return reader.Read();
}

bool CFormTemplate::LoadText(const std::wstring& xml, std::wstring& error)
{
    *this = CFormTemplate();
    CXmlSource source;
    if (!source.LoadText(xml, m_strSource, error)) return false;
    Reader reader(source, *this, error);
    return reader.Read();
}

} // namespace FormEngine
