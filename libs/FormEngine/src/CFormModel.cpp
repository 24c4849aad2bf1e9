/*
 * Holds the values of one form, recalculates its computed fields after changes and lists problems
 * in reading order. Build has to succeed before values can be edited: it ties the template to the
 * definition, compiles formulas and rules, fixes an evaluation order and fills in starting values.
 * Each value is stored as text, with a parsed number beside it for numeric fields. SetText and
 * SetBinding recalculate only what depends on the changed field, while a new row count or a full
 * load recalculates everything. The per-field arrays share one index, the field's place in the
 * definition.
 */
#include "FormEngine/CFormModel.h"
#include <algorithm>
#include <climits>
#include <set>

namespace FormEngine {

namespace {

// Text returns a reference even for a field or row that does not exist, so the empty result needs
// an object that outlives the call.
const std::wstring kEmpty;

CDecimal ParsedValue(const CFieldDef& f, const std::wstring& text)
{
    // Tested before the empty check because a check box has no invalid state: "1" counts as 1 and
    // any other text, empty included, as 0.
    if (f.type == FieldType::Check) return CDecimal::FromInt(text == L"1" ? 1 : 0);
    if (text.empty()) return CDecimal(); // most fields of a new form: no need to normalize
    // A value that is not one of the field's type counts as 0 until it is corrected.
    CDecimal v;
    if (!CDecimal::Parse(NormalizeFieldValue(f, text), v)) return CDecimal();
    // An Integer field allows no decimals, whatever its scale says. With scale 2, a value whose
    // normalized scale is 3 is too precise and counts as 0 rather than being rounded.
    const int allowed = f.type == FieldType::Integer ? 0 : f.scale;
    return v.Normalized().Scale() <= allowed ? v : CDecimal();
}

} // namespace

int CFormModel::FindField(const std::wstring& name) const
{
    // A name with a dot is split at the first one into group and field. "items.qty" is found only
    // if qty belongs to the group items, while plain "qty" is found whatever its group. A miss
    // returns -1.
    size_t dot = name.find(L'.');
    if (dot == std::wstring::npos) return m_def.FindField(name);
    int group = m_def.FindGroup(name.substr(0, dot));
    int field = m_def.FindField(name.substr(dot + 1));
    return group >= 0 && field >= 0 && m_def.Fields()[field].group == group ? field : -1;
}

int CFormModel::GroupOf(int field) const { return m_def.Fields()[field].group; }
bool CFormModel::IsNumeric(int field) const { return m_def.Fields()[field].IsNumeric(); }

bool CFormModel::FieldsOfLine(int line, CLineFields& fields) const
{
    // A negative start marks a line number the template skipped. A line that exists but shows no
    // numeric field still succeeds, with a count of 0.
    if (line < 0 || static_cast<size_t>(line) >= m_lines.size() || m_lines[line].start < 0) return false;
    fields.first = m_lineFieldList.data() + m_lines[line].start;
    fields.count = static_cast<size_t>(m_lines[line].count);
    return true;
}

CDecimal CFormModel::Value(int field, int row) const
{
    const auto& values = m_numbers[field];
    // A row outside the list reads as 0 instead of failing. The same goes for non-numeric fields,
    // whose number list stays empty. The field index itself is not checked.
    return row >= 0 && static_cast<size_t>(row) < values.size() ? values[row] : CDecimal();
}

int CFormModel::RowCount(int group) const
{
    // Fields outside a group carry group -1 and count as having one row, so callers can loop over
    // rows without treating them apart.
    return group >= 0 && static_cast<size_t>(group) < m_rowCounts.size() ? m_rowCounts[group] : 1;
}

bool CFormModel::Build(CFormDefinition definition, CFormTemplate formTemplate, std::wstring& error)
{
    m_def = std::move(definition);
    m_tmpl = std::move(formTemplate);
    if (m_tmpl.FormId() != m_def.Id()) {
        error = m_tmpl.SourceName() + L": 模板属于表单 " + m_tmpl.FormId() + L", 定义却是表单 " + m_def.Id();
        return false;
    }
    const size_t n = m_def.Fields().size();
    m_fieldLine.assign(n, 0);
    m_fieldPosition.assign(n, INT_MAX);
    m_lines.clear();
    m_lineFieldList.clear();
    // The order matters: the fillable check reads the positions BindTemplate sets, and
    // OrderFormulas walks the dependents that CompileFormulas lists. The first failure stops the
    // chain, with its message in error.
    if (!BindTemplate(error) || !CheckRequiredFieldsFillable(error) || !CompileFormulas(error) || !OrderFormulas(error))
        return false;
    // Reached only on success. After a failure the definition and template are already replaced
    // but the values are not, so another Build has to succeed before the model is used.
    Reset();
    return true;
}

bool CFormModel::BindTemplate(std::wstring& error)
{
    int position = 0;
    std::set<std::wstring> groupsShown;
    for (const CTemplateSection& section : m_tmpl.Sections()) {
        for (const CTemplateLine& line : section.lines) {
            int group = -1;
            if (!line.group.empty()) {
                group = m_def.FindGroup(line.group);
                // A group may be shown once only; insert reports false the second time. The lookup
                // comes first, so an unknown group never enters the set.
                if (group < 0 || !groupsShown.insert(line.group).second) {
                    error = m_tmpl.SourceName() + L" 第" + std::to_wstring(line.sourceLine) + L"行: 重复行组 " + line.group +
                            (group < 0 ? L" 在定义中没有" : L" 已经显示过");
                    return false;
                }
            }
            CLineSlot* slot = nullptr;
            if (line.number > 0) {
                // The table is indexed by the printed line number, so it grows to number + 1 and
                // gaps keep their default slot. The slot's address is taken after the resize,
                // which may move the elements.
                if (static_cast<size_t>(line.number) >= m_lines.size()) m_lines.resize(static_cast<size_t>(line.number) + 1);
                slot = &m_lines[line.number];
                slot->start = static_cast<int>(m_lineFieldList.size());
            }
            for (const CTemplateCell& cell : line.cells) {
                if (cell.field.empty()) continue;
                int f = m_def.FindField(cell.field);
                if (f < 0) {
                    error = m_tmpl.SourceName() + L" 第" + std::to_wstring(line.sourceLine) + L"行: 定义中没有项目 " + cell.field;
                    return false;
                }
                // Both sides are -1 for a plain field on a plain line. This one test therefore
                // rejects group fields outside their group as well as foreign fields inside one.
                if (m_def.Fields()[f].group != group) {
                    error = m_tmpl.SourceName() + L" 第" + std::to_wstring(line.sourceLine) + L"行: 项目 " + cell.field +
                            (group < 0 ? L" 属于重复行组, 应放在其 <repeat> 中" : L" 不属于重复行组 " + line.group);
                    return false;
                }
                // Every field cell uses up a position, but a field keeps its lowest. For cells A,
                // B, A the positions are 0, 1, 2 and A stays at 0.
                m_fieldPosition[f] = std::min(m_fieldPosition[f], position++);
                // The first numbered line showing a field owns it, so the field is listed under
                // one line only. Non-numeric fields get a line number too, but stay out of the
                // list FieldsOfLine hands out.
                if (slot && m_fieldLine[f] == 0) {
                    m_fieldLine[f] = line.number;
                    if (m_def.Fields()[f].IsNumeric()) {
                        m_lineFieldList.push_back(f);
                        ++slot->count;
                    }
                }
            }
        }
    }
    return true;
}

bool CFormModel::CheckRequiredFieldsFillable(std::wstring& error) const
{
    const auto& fields = m_def.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const CFieldDef& f = fields[i];
        // Computed and bound fields are filled by the model, so only fields that depend on user
        // input or a default can block saving.
        if (!f.required || f.IsComputed() || f.binding != FieldBinding::None) continue;
        const bool shown = m_fieldPosition[i] != INT_MAX;
        if (shown && !f.readOnly) continue;
        // A group the template leaves out and that starts without lines never gets one.
        if (!shown && f.group >= 0 && m_def.Groups()[f.group].initialRows == 0) continue;
        // A default that passes the same check Validate uses already satisfies the requirement, so
        // the user need not reach the field.
        if (CheckFieldValue(f, f.defaultText).empty()) continue;
        error = m_def.SourceName() + L" 第" + std::to_wstring(f.sourceLine) + L"行: 必填项目 " + f.id + L" (" + f.label + L") " +
                (shown ? L"是只读的, 又没有默认值" : L"不在模板 " + m_tmpl.SourceName() + L" 中") + L", 无法填写, 表单也就无法保存";
        return false;
    }
    return true;
}

bool CFormModel::CompileFormulas(std::wstring& error)
{
    const auto& fields = m_def.Fields();
    m_formulas.clear();
    // One entry per field, so a formula has the same index as its field. Input fields keep an
    // empty formula.
    m_formulas.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].IsComputed()) continue;
        std::wstring why;
        if (!m_formulas[i].Compile(fields[i].formula, *this, fields[i].group, why)) {
            error = m_def.SourceName() + L" 第" + std::to_wstring(fields[i].sourceLine) + L"行: 项目 " + fields[i].id + L" 的公式" + why;
            return false;
        }
    }
    // Needs every formula compiled, since it reads their dependencies.
    ListDependents();
    m_rules.clear();
    m_rules.resize(m_def.Rules().size());
    for (size_t r = 0; r < m_def.Rules().size(); ++r) {
        const CRuleDef& rule = m_def.Rules()[r];
        std::wstring why;
        // The field must be in the rule's own group, because Validate uses the row the rule was
        // tested on as the row of that field.
        if (!rule.field.empty() && (FindField(rule.field) < 0 || GroupOf(FindField(rule.field)) != rule.group)) {
            error = m_def.SourceName() + L" 第" + std::to_wstring(rule.sourceLine) + L"行: 规则指向的项目 " + rule.field + L" 不存在或不在同一组";
            return false;
        }
        if (!m_rules[r].Compile(rule.test, *this, rule.group, why)) {
            error = m_def.SourceName() + L" 第" + std::to_wstring(rule.sourceLine) + L"行: 规则的 test" + why;
            return false;
        }
    }
    return true;
}

void CFormModel::ListDependents()
{
    const size_t n = m_formulas.size();
    // All lists lie end to end in one array, and the dependents of f run from start[f] up to
    // start[f + 1]. Counts go in one place higher so that the running sum turns them into starts.
    // If only field 2 of three has a formula, reading 0 and 1, the starts become 0, 1, 2, 2 and
    // the lists hold 2, 2.
    m_dependentStart.assign(n + 1, 0);
    for (const CFormula& formula : m_formulas)
        for (int dep : formula.Dependencies()) ++m_dependentStart[dep + 1];
    for (size_t f = 0; f < n; ++f) m_dependentStart[f + 1] += m_dependentStart[f];
    m_dependents.assign(static_cast<size_t>(m_dependentStart[n]), 0);
    // A separate write cursor per field, so that the starts stay intact while the lists are
    // filled.
    std::vector<int> next(m_dependentStart.begin(), m_dependentStart.end() - 1);
    // In the order of the fields, as each field's list was before.
    for (size_t i = 0; i < n; ++i)
        for (int dep : m_formulas[i].Dependencies()) m_dependents[next[dep]++] = static_cast<int>(i);
}

// Kahn's order over the computed fields; what is left over lies on a cycle, which is named.
bool CFormModel::OrderFormulas(std::wstring& error)
{
    const auto& fields = m_def.Fields();
    const size_t n = fields.size();
    // Counts the computed fields each formula still waits for; inputs are ready from the start.
    // Say tax reads sum, and total reads sum and tax: the counts are sum 0, tax 1, total 2. Taking
    // sum leaves tax 0 and total 1, taking tax frees total, and the order is sum, tax, total.
    std::vector<int> pending(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (fields[i].IsComputed())
            for (int dep : m_formulas[i].Dependencies())
                if (fields[dep].IsComputed()) ++pending[i];
    m_order.clear();
    std::vector<int> ready;
    for (size_t i = 0; i < n; ++i)
        if (fields[i].IsComputed() && pending[i] == 0) ready.push_back(static_cast<int>(i));
    while (!ready.empty()) {
        int f = ready.back();
        ready.pop_back();
        m_order.push_back(f);
        for (const int* d = DependentsBegin(f); d != DependentsEnd(f); ++d)
            if (--pending[*d] == 0) ready.push_back(*d);
    }
    // An index of -1 stays on inputs and on computed fields that were never freed. The cycle
    // search below relies on it, and EvaluateDependents sorts by it.
    m_orderIndex.assign(n, -1);
    for (size_t i = 0; i < m_order.size(); ++i) m_orderIndex[m_order[i]] = static_cast<int>(i);
    for (size_t i = 0; i < n; ++i) {
        if (!fields[i].IsComputed() || m_orderIndex[i] >= 0) continue;
        // Walk from a field on the cycle through unordered dependencies until one repeats.
        std::vector<int> path{static_cast<int>(i)};
        std::vector<int> seenAt(n, -1);
        seenAt[i] = 0;
        for (;;) {
            int next = -1;
            for (int dep : m_formulas[path.back()].Dependencies())
                if (fields[dep].IsComputed() && m_orderIndex[dep] < 0) next = dep;
            if (next < 0 || seenAt[next] >= 0) {
                std::wstring chain;
                // The walk may start outside the cycle, so the chain begins where the repeated
                // field was first seen. A path D, A, B that returns to A is reported as A → B → A,
                // without D.
                for (size_t k = next < 0 ? 0 : static_cast<size_t>(seenAt[next]); k < path.size(); ++k) chain += fields[path[k]].id + L" → ";
                chain += next < 0 ? L"?" : fields[next].id;
                error = m_def.SourceName() + L": 公式循环引用: " + chain;
                return false;
            }
            seenAt[next] = static_cast<int>(path.size());
            path.push_back(next);
        }
    }
    return true;
}

void CFormModel::StoreText(int field, int row, const std::wstring& text)
{
    // The only place where text and number are set together, so they cannot drift apart. The row
    // must already exist in both lists.
    m_texts[field][row] = text;
    if (m_def.Fields()[field].IsNumeric()) m_numbers[field][row] = ParsedValue(m_def.Fields()[field], text);
}

void CFormModel::Reset()
{
    const auto& fields = m_def.Fields();
    // Row counts come first: RowCount answers 1 for a group it has no count for, which would size
    // the lists below wrongly.
    m_rowCounts.clear();
    for (const CGroupDef& g : m_def.Groups()) m_rowCounts.push_back(g.initialRows);
    m_texts.assign(fields.size(), {});
    m_numbers.assign(fields.size(), {});
    m_evalErrors.assign(fields.size(), {});
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t rows = static_cast<size_t>(RowCount(fields[i].group));
        const std::wstring& initial = fields[i].binding == FieldBinding::Account  ? m_strAccount
                                      : fields[i].binding == FieldBinding::Tenant ? m_strTenant
                                                                                  : fields[i].defaultText;
        // Every line of a field starts from the same text: it is parsed once.
        m_texts[i].assign(rows, initial);
        if (fields[i].IsNumeric()) m_numbers[i].assign(rows, ParsedValue(fields[i], initial));
        // Only computed fields have an error list, so it may be indexed only after an IsComputed
        // test.
        if (fields[i].IsComputed()) m_evalErrors[i].assign(rows, std::wstring());
    }
    EvaluateAll();
}

void CFormModel::SetBinding(FieldBinding binding, const std::wstring& value)
{
    (binding == FieldBinding::Account ? m_strAccount : m_strTenant) = value;
    const auto& fields = m_def.Fields();
    // The second bound lets a binding be set before the form is built. The value is then only
    // remembered, and Reset puts it into the fields.
    for (size_t i = 0; i < fields.size() && i < m_texts.size(); ++i) {
        if (fields[i].binding != binding) continue;
        StoreText(static_cast<int>(i), 0, value);
        EvaluateDependents(static_cast<int>(i), nullptr);
    }
}

const std::wstring& CFormModel::Binding(FieldBinding binding) const
{
    // Everything other than Account reads the tenant value, so None has to be ruled out before the
    // call, as AssignInputs does.
    return binding == FieldBinding::Account ? m_strAccount : m_strTenant;
}

const std::wstring& CFormModel::Text(int field, int row) const
{
    if (field < 0 || static_cast<size_t>(field) >= m_texts.size()) return kEmpty;
    const auto& texts = m_texts[field];
    return row >= 0 && static_cast<size_t>(row) < texts.size() ? texts[row] : kEmpty;
}

std::vector<CFieldRef> CFormModel::SetText(int field, int row, const std::wstring& text)
{
    std::vector<CFieldRef> changed;
    m_nEvaluations = 0;
    if (field < 0 || static_cast<size_t>(field) >= m_texts.size() || !Field(field).IsInput()) return changed;
    // Setting the same text again reports no change and evaluates nothing. Invalid text is
    // accepted: it is kept as typed, counts as 0 and is reported by Validate.
    if (row < 0 || static_cast<size_t>(row) >= m_texts[field].size() || m_texts[field][row] == text) return changed;
    StoreText(field, row, text);
    // The edited field comes first in the result, followed by the computed fields whose text
    // really changed, in evaluation order.
    changed.push_back({field, row});
    EvaluateDependents(field, &changed);
    return changed;
}

bool CFormModel::Evaluate(int field, std::vector<CFieldRef>* changed)
{
    ++m_nEvaluations;
    const CFieldDef& f = Field(field);
    bool any = false;
    const int rows = RowCount(f.group);
    for (int r = 0; r < rows; ++r) {
        CDecimal value;
        std::wstring why;
        std::wstring text;
        // On failure the text stays empty, so the field counts as 0 for formulas that read it, and
        // the reason is kept for CheckInstance.
        if (m_formulas[field].Evaluate(*this, r, value, why)) {
            text = value.ToString(f.type == FieldType::Integer ? 0 : f.scale);
            if (text.empty()) why = L"计算结果超出范围";
        }
        // Written even when the text stays the same, since a field can remain empty while the
        // reason for it changes or goes away.
        m_evalErrors[field][r] = why;
        if (text != m_texts[field][r]) {
            // The number is parsed back from the formatted text, so later formulas work with the
            // value as shown. If a third is shown as 0.33, a formula that triples it gives 0.99,
            // not 1.
            StoreText(field, r, text);
            if (changed) changed->push_back({field, r});
            any = true;
        }
    }
    return any;
}

void CFormModel::EvaluateDependents(int field, std::vector<CFieldRef>* changed)
{
    // Every computed field reachable from the edited one, then evaluated in dependency order.
    std::vector<int> reached;
    std::vector<char> seen(m_texts.size(), 0);
    std::vector<int> stack(DependentsBegin(field), DependentsEnd(field));
    while (!stack.empty()) {
        int f = stack.back();
        stack.pop_back();
        // A field can be pushed by several formulas before it is first taken from the stack, so it
        // is checked again here to be evaluated once.
        if (seen[f]) continue;
        seen[f] = 1;
        reached.push_back(f);
        for (const int* d = DependentsBegin(f); d != DependentsEnd(f); ++d)
            if (!seen[*d]) stack.push_back(*d);
    }
    // The search finds fields in no useful order. Without the sort, total could be calculated
    // before the tax it reads and keep an outdated result.
    std::sort(reached.begin(), reached.end(), [this](int a, int b) { return m_orderIndex[a] < m_orderIndex[b]; });
    for (int f : reached) Evaluate(f, changed);
}

void CFormModel::EvaluateAll()
{
    m_nEvaluations = 0;
    for (int f : m_order) Evaluate(f, nullptr);
}

bool CFormModel::AddRow(int group)
{
    // Refuses once the group has maxRows lines, leaving everything unchanged.
    if (group < 0 || static_cast<size_t>(group) >= m_rowCounts.size() || m_rowCounts[group] >= m_def.Groups()[group].maxRows)
        return false;
    ++m_rowCounts[group];
    for (int f : m_def.Groups()[group].fields) {
        // Each list gets its empty entry first because StoreText writes only to existing rows.
        // Every field of the group grows by one, which keeps the lists as long as the row count.
        m_texts[f].push_back(std::wstring());
        if (Field(f).IsNumeric()) m_numbers[f].push_back(CDecimal());
        if (Field(f).IsComputed()) m_evalErrors[f].push_back(std::wstring());
        StoreText(f, m_rowCounts[group] - 1, Field(f).defaultText);
    }
    // Everything is recalculated, as the new line needs its own results and formulas outside the
    // group may read its rows.
    EvaluateAll();
    return true;
}

bool CFormModel::RemoveRow(int group, int row)
{
    if (group < 0 || static_cast<size_t>(group) >= m_rowCounts.size() || row < 0 || row >= m_rowCounts[group] ||
        m_rowCounts[group] <= m_def.Groups()[group].minRows)
        return false;
    --m_rowCounts[group];
    for (int f : m_def.Groups()[group].fields) {
        // Later lines move up by one: after removing row 1 of three, the former row 2 is row 1.
        // References held to later rows then point to the wrong line.
        m_texts[f].erase(static_cast<size_t>(row));
        if (Field(f).IsNumeric()) m_numbers[f].erase(static_cast<size_t>(row));
        if (Field(f).IsComputed()) m_evalErrors[f].erase(static_cast<size_t>(row));
    }
    EvaluateAll();
    return true;
}

void CFormModel::AssignInputs(const CFormValues& values)
{
    const auto& fields = m_def.Fields();
    for (size_t g = 0; g < m_def.Groups().size(); ++g) {
        // The first field decides the group's row count, so a group needs at least one field and
        // all its fields the same number of rows. The values must hold one list per field, in
        // definition order.
        int first = m_def.Groups()[g].fields.front();
        m_rowCounts[g] = static_cast<int>(values[first].size());
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t rows = values[i].size();
        m_texts[i].assign(rows, std::wstring());
        if (fields[i].IsNumeric()) m_numbers[i].assign(rows, CDecimal());
        if (fields[i].IsComputed()) m_evalErrors[i].assign(rows, std::wstring());
        for (size_t r = 0; r < rows; ++r) StoreText(static_cast<int>(i), static_cast<int>(r), values[i][r]);
        // The current binding replaces whatever the loaded values held. Loaded results of computed
        // fields are likewise replaced by the evaluation at the end.
        if (fields[i].binding != FieldBinding::None) StoreText(static_cast<int>(i), 0, Binding(fields[i].binding));
    }
    EvaluateAll();
}

CFormValues CFormModel::Values() const
{
    CFormValues values;
    values.reserve(m_texts.size());
    // One list of rows per field in definition order, the layout AssignInputs takes back.
    for (const auto& texts : m_texts) values.push_back(texts.ToVector());
    return values;
}

int CFormModel::LineOf(int field) const
{
    return field >= 0 && static_cast<size_t>(field) < m_fieldLine.size() ? m_fieldLine[field] : 0;
}

std::wstring CFormModel::Place(const CFieldRef& ref) const
{
    const CFieldDef& f = Field(ref.field);
    // Rows count from 0 inside and from 1 in messages. A group field is named by its group and
    // row, not by the printed line, which its rows share.
    if (f.group >= 0) return m_def.Groups()[f.group].label + L"第" + std::to_wstring(ref.row + 1) + L"行 " + f.label;
    int line = LineOf(ref.field);
    return line > 0 ? L"第" + std::to_wstring(line) + L"行 " + f.label : f.label;
}

std::wstring CFormModel::CheckInstance(const CFieldRef& ref) const
{
    const CFieldDef& f = Field(ref.field);
    // Bound values come from the client, not from the user, who could not correct them.
    if (f.binding != FieldBinding::None) return L"";
    if (f.IsComputed()) {
        // The calculation error goes first: it explains why the text is empty, which the general
        // check of the value could not.
        const std::wstring& why = m_evalErrors[ref.field][ref.row];
        if (!why.empty()) return why;
    }
    return CheckFieldValue(f, Text(ref.field, ref.row));
}

int CFormModel::Position(const CFieldRef& ref) const
{
    if (ref.field < 0) return INT_MAX;
    const int group = Field(ref.field).group;
    if (group < 0) return m_fieldPosition[ref.field];
    // The lines of a group are read one after the other.
    int first = INT_MAX;
    // All fields of a group share its lowest position, so sorting falls through to the row. With
    // fields at 5 and 6, row 0 of both comes before row 1 of either.
    for (int f : m_def.Groups()[group].fields) first = std::min(first, m_fieldPosition[f]);
    return first;
}

std::wstring CFormModel::RuleProblem(size_t rule, int row) const
{
    CDecimal v;
    std::wstring why;
    if (!m_rules[rule].Evaluate(*this, row, v, why)) return why;
    // A test result of zero means the rule is broken. A test that cannot be calculated is a
    // problem too, and an empty return means there is nothing to report.
    return v.IsZero() ? m_def.Rules()[rule].message : L"";
}

std::vector<CProblem> CFormModel::Validate(size_t maxProblems) const
{
    struct Found {
        int position, row, fieldPosition;
        size_t order;
        CProblem problem;
    };
    std::vector<Found> found;
    const auto& fields = m_def.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        for (int r = 0; r < static_cast<int>(m_texts[i].size()); ++r) {
            CFieldRef ref{static_cast<int>(i), r};
            std::wstring why = CheckInstance(ref);
            if (!why.empty()) found.push_back({Position(ref), r, m_fieldPosition[i], found.size(), {ref, Place(ref) + L": " + why}});
        }
    }
    for (size_t k = 0; k < m_rules.size(); ++k) {
        const CRuleDef& rule = m_def.Rules()[k];
        const int field = rule.field.empty() ? -1 : FindField(rule.field);
        // A group rule is tested once per line, so a group without lines cannot break it.
        const int rows = rule.group >= 0 ? RowCount(rule.group) : 1;
        for (int r = 0; r < rows; ++r) {
            std::wstring why = RuleProblem(k, r);
            if (why.empty()) continue;
            CFieldRef ref{field, r};
            std::wstring text = field >= 0 ? Place(ref) + L": " + why : why;
            // A rule without a field has nowhere to be shown: it sorts last and its reference
            // carries field -1, which must not be used as an index.
            found.push_back({field >= 0 ? Position(ref) : INT_MAX, r, field >= 0 ? m_fieldPosition[field] : INT_MAX, found.size(), {ref, text}});
        }
    }
    // In the order of the form: by line of a group, then by where the field is shown.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.position != b.position) return a.position < b.position;
        if (a.row != b.row) return a.row < b.row;
        if (a.fieldPosition != b.fieldPosition) return a.fieldPosition < b.fieldPosition;
        return a.order < b.order;
    });
    std::vector<CProblem> problems;
    // The limit is applied after sorting, so the problems kept are the first ones in the form, not
    // the first ones found.
    for (size_t i = 0; i < found.size() && problems.size() < maxProblems; ++i) problems.push_back(found[i].problem);
    return problems;
}

} // namespace FormEngine
