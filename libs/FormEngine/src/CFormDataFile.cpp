/*
 * Turns a form model into a form-data XML document and fills a model from one. Writing walks the
 * definition, first the fields outside groups and then each group row by row, with the content
 * flags choosing what is included. Reading collects the texts in a separate table, indexed by
 * field and then by row, while it checks structure, identity and row counts. The model receives
 * that table in one step after the entire document has passed, so a refused document changes none
 * of its inputs.
 */
#include "FormEngine/CFormDataFile.h"
#include "FormEngine/CXmlSource.h"
#include <cwchar>
#include <sstream>

namespace FormEngine {

namespace {

const wchar_t* TypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return L"text";
    case FieldType::Integer: return L"integer";
    case FieldType::Amount: return L"amount";
    case FieldType::Decimal: return L"decimal";
    case FieldType::Date: return L"date";
    case FieldType::Choice: return L"choice";
    case FieldType::Check: return L"check";
    }
    return L"text";
}

// Fields outside a group are written with row 0. A value left out for being computed or empty
// simply has no element, and reading such a document gives an empty text in its place.
void WriteValue(pugi::xml_node parent, const CFormModel& model, int field, int row, int content)
{
    const CFieldDef& f = model.Field(field);
    const std::wstring& text = model.Text(field, row);
    if (f.IsComputed() && !(content & CFormDataFile::Computed)) return;
    if (text.empty() && !(content & CFormDataFile::EmptyValues)) return;
    pugi::xml_node value = parent.append_child(L"value");
    value.append_attribute(L"field") = f.id.c_str();
    if (content & CFormDataFile::Labels) {
        value.append_attribute(L"label") = f.label.c_str();
        value.append_attribute(L"type") = TypeName(f.type);
        if (model.LineOf(field) > 0) value.append_attribute(L"line") = model.LineOf(field);
        // The element's own text stays the stored option value; the option's label is added only
        // for people reading the document.
        if (f.type == FieldType::Choice) {
            for (const CFieldOption& o : f.options)
                if (o.value == text) value.append_attribute(L"text") = o.label.c_str();
        }
    }
    if (f.IsComputed()) value.append_attribute(L"computed") = L"true";
    if (f.binding != FieldBinding::None) value.append_attribute(L"bind") = f.binding == FieldBinding::Account ? L"account" : L"tenant";
    value.text() = text.c_str();
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    // The library may deliver the output in several pieces, so each is appended.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Keeps references to the source, the model and the error text, so all three must outlive it. The
// model is const here: results go only into the values passed to Read.
class Reader {
public:
    Reader(const CXmlSource& src, const CFormModel& model, std::wstring& error) : m_src(src), m_model(model), m_error(error) {}

    bool Read(CFormValues& values)
    {
        if (!m_src.CheckRoot(L"form-data", CFormDataFile::kFormatVersion, m_error)) return false;
        const CFormDefinition& def = m_model.Definition();
        pugi::xml_node root = m_src.Document().document_element();
        const std::wstring form = root.attribute(L"form").value();
        if (form != def.Id()) return Fail(root, L"这是表单 \"" + form + L"\" 的数据, 不是本表单 (" + def.Id() + L") 的");
        // A missing or unreadable version becomes 0 and is refused below. Data from an older form
        // version is accepted, from a newer one not.
        const int version = root.attribute(L"form-version").as_int(0);
        if (version < 1) return Fail(root, L"缺少表单版本 (form-version)");
        if (version > def.FormVersion())
            return Fail(root, L"数据的表单版本 " + std::to_wstring(version) + L" 比本表单的 (" + std::to_wstring(def.FormVersion()) + L") 新");
        // Fields outside groups start with one empty row and grouped fields with none, as Group
        // adds theirs. Value writes to the last row, so that row must exist before it is called.
        values.assign(def.Fields().size(), {});
        for (size_t i = 0; i < def.Fields().size(); ++i)
            if (def.Fields()[i].group < 0) values[i].assign(1, std::wstring());
        // Counts how often each field occurred; for grouped fields the count restarts on each row.
        m_seen.assign(def.Fields().size(), 0);
        std::vector<char> groupSeen(def.Groups().size(), 0);
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::wstring name = child.name();
            // Skipped without comparing them to the model, whose own bindings stay in force.
            if (name == L"account" || name == L"tenant" || name == L"title") continue;
            if (name == L"value") {
                if (!Value(child, -1, values)) return false;
            } else if (name == L"group") {
                int g = def.FindGroup(child.attribute(L"id").value());
                if (g < 0) return Fail(child, L"本表单没有重复行组 \"" + std::wstring(child.attribute(L"id").value()) + L"\"");
                if (groupSeen[g]++) return Fail(child, L"重复行组 " + def.Groups()[g].id + L" 出现了两次");
                if (!Group(child, g, values)) return false;
            } else {
                return Fail(child, L"未知的元素 <" + name + L">");
            }
        }
        // Applies only when the <group> element is absent: the group gets initialRows rows holding
        // each field's default text. A <group> that is present but has no rows stays at zero rows,
        // if minRows allows it.
        for (size_t g = 0; g < def.Groups().size(); ++g) {
            if (groupSeen[g]) continue;
            // A group without lines in the file keeps its first lines empty.
            for (int f : def.Groups()[g].fields) values[f].assign(static_cast<size_t>(def.Groups()[g].initialRows), def.Fields()[f].defaultText);
        }
        return true;
    }

private:
    bool Fail(const pugi::xml_node& node, const std::wstring& what)
    {
        m_error = m_src.Where(node) + what;
        return false;
    }

    bool Group(const pugi::xml_node& node, int g, CFormValues& values)
    {
        const CGroupDef& group = m_model.Definition().Groups()[g];
        int rows = 0;
        for (pugi::xml_node row : node.children()) {
            if (row.type() != pugi::node_element) continue;
            if (wcscmp(row.name(), L"row") != 0) return Fail(row, L"重复行组下只能有 <row>");
            if (++rows > group.maxRows) return Fail(row, group.label + L" 的行数超过 " + std::to_wstring(group.maxRows));
            // Every field of the group gets a cell before the row's values are read. This keeps
            // the columns equally long, and a value missing from the row stays empty.
            for (int f : group.fields) values[f].push_back(std::wstring());
            // The same field may occur again in the next row, but not twice within one.
            for (int f : group.fields) m_seen[f] = 0;
            for (pugi::xml_node v : row.children()) {
                if (v.type() != pugi::node_element) continue;
                if (wcscmp(v.name(), L"value") != 0) return Fail(v, L"<row> 下只能有 <value>");
                if (!Value(v, g, values)) return false;
            }
        }
        if (rows < group.minRows) return Fail(node, group.label + L" 至少要有 " + std::to_wstring(group.minRows) + L" 行");
        return true;
    }

    bool Value(const pugi::xml_node& node, int group, CFormValues& values)
    {
        const std::wstring id = node.attribute(L"field").value();
        const int f = m_model.Definition().FindField(id);
        // The group must match exactly, with -1 for fields outside groups. A field of another
        // group may have no row yet, and the write to its last row below would then have no
        // target.
        if (f < 0 || m_model.Field(f).group != group)
            return Fail(node, L"本表单" + std::wstring(group >= 0 ? L"的这个重复行组" : L"") + L"没有项目 \"" + id + L"\"");
        // Counted before computed and bound fields are skipped, so a repeat of those is refused as
        // well.
        if (m_seen[f]++) return Fail(node, L"项目 " + id + L" 出现了两次");
        std::wstring text = node.text().get();
        if (text.size() > CFormDataFile::kMaxValueLength) return Fail(node, L"项目 " + id + L" 的值过长");
        const CFieldDef& field = m_model.Field(f);
        // Computed and bound values are the form's own, never taken from a file.
        if (field.IsComputed() || field.binding != FieldBinding::None) return true;
        // Stored as written; whether it suits the field's type and limits is not tested here.
        values[f].back() = text;
        return true;
    }

    const CXmlSource& m_src;
    const CFormModel& m_model;
    std::wstring& m_error;
    std::vector<int> m_seen;
};

bool ReadSource(const CXmlSource& source, CFormModel& model, std::wstring& error)
{
    CFormValues values;
    Reader reader(source, model, error);
    if (!reader.Read(values)) return false;
    // Reached only after a complete read, which is what keeps a failed one from touching the
    // model.
    model.AssignInputs(values);
    return true;
}

} // namespace

std::string CFormDataFile::Write(const CFormModel& model, int content, const std::wstring& savedAt)
{
    const CFormDefinition& def = model.Definition();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute(L"version") = L"1.0";
    decl.append_attribute(L"encoding") = L"utf-8";
    pugi::xml_node root = doc.append_child(L"form-data");
    root.append_attribute(L"version") = kFormatVersion;
    root.append_attribute(L"form") = def.Id().c_str();
    root.append_attribute(L"form-version") = def.FormVersion();
    if (!savedAt.empty()) root.append_attribute(L"saved") = savedAt.c_str();
    // The template's title takes precedence, with the definition's as fallback.
    const std::wstring& title = model.Template().Title().empty() ? def.Title() : model.Template().Title();
    if (content & Labels) root.append_child(L"title").text() = title.c_str();
    root.append_child(L"account").text() = model.Binding(FieldBinding::Account).c_str();
    root.append_child(L"tenant").text() = model.Binding(FieldBinding::Tenant).c_str();
    const auto& fields = def.Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].group < 0) WriteValue(root, model, static_cast<int>(i), 0, content);
    for (size_t g = 0; g < def.Groups().size(); ++g) {
        const CGroupDef& group = def.Groups()[g];
        // Written even for a group without rows, because Read gives a group whose element is
        // missing its initial rows again.
        pugi::xml_node node = root.append_child(L"group");
        node.append_attribute(L"id") = group.id.c_str();
        if (content & Labels) node.append_attribute(L"label") = group.label.c_str();
        for (int r = 0; r < model.RowCount(static_cast<int>(g)); ++r) {
            pugi::xml_node row = node.append_child(L"row");
            for (int f : group.fields) WriteValue(row, model, f, r, content);
        }
    }
    StringWriter writer;
    // Two-space indentation, encoded as UTF-8 whatever the width of wchar_t, so the returned
    // string holds bytes ready to be saved.
    doc.save(writer, L"  ", pugi::format_default, pugi::encoding_utf8);
    return writer.out;
}

bool CFormDataFile::Read(const std::wstring& path, CFormModel& model, std::wstring& error)
{
    CXmlSource source;
    return source.LoadFile(path, error) && ReadSource(source, model, error);
}

bool CFormDataFile::ReadText(const std::wstring& xml, const std::wstring& name, CFormModel& model, std::wstring& error)
{
    CXmlSource source;
    return source.LoadText(xml, name, error) && ReadSource(source, model, error);
}

} // namespace FormEngine
