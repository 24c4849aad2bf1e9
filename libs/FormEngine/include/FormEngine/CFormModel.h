#pragma once
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CFormTemplate.h"
#include "FormEngine/CFormula.h"
#include "FormEngine/CRowValues.h"
#include <string>
#include <vector>

namespace FormEngine {

// One instance of a field: the row is the line of its group (0 outside groups).
struct CFieldRef {
    int field = -1;
    int row = 0;
    bool operator==(const CFieldRef& o) const { return field == o.field && row == o.row; }
};

struct CProblem {
    CFieldRef where;
    std::wstring message; // "第5行 营业成本: 必须是不小于 0 的金额"
};

// Every value of a form: per field, one text (outside groups) or one per line of its group.
using CFormValues = std::vector<std::vector<std::wstring>>;

// A form being filled: the template and definition bound together (each field's line, the
// compiled formulas in dependency order) and the current values. An edit recomputes only
// the formulas that depend on the edited field, in topological order.
class CFormModel : private IFormulaScope, private IFormulaValues {
public:
    CFormModel() = default;
    CFormModel(const CFormModel&) = delete;
    CFormModel& operator=(const CFormModel&) = delete;

    // Binds the two; false for a field the template names but the definition has not, a
    // formula that does not compile, or formulas that depend on each other in a cycle.
    [[nodiscard]] bool Build(CFormDefinition definition, CFormTemplate formTemplate, std::wstring& error);

    const CFormDefinition& Definition() const { return m_def; }
    const CFormTemplate& Template() const { return m_tmpl; }
    const CFieldDef& Field(int field) const { return m_def.Fields()[field]; }
    int FindField(const std::wstring& id) const override;

    // Defaults, each group with its first lines, bound fields kept, all formulas evaluated.
    void Reset();
    void SetBinding(FieldBinding binding, const std::wstring& value);
    const std::wstring& Binding(FieldBinding binding) const;

    int RowCount(int group) const override;
    const std::wstring& Text(int field, int row = 0) const;
    // An entered value (bound and computed fields refuse it). Answers every instance whose
    // text changed: the edited one first, then the recomputed ones.
    std::vector<CFieldRef> SetText(int field, int row, const std::wstring& text);
    [[nodiscard]] bool AddRow(int group);
    [[nodiscard]] bool RemoveRow(int group, int row);
    // Every formula, in dependency order.
    void EvaluateAll();
    // Formulas evaluated by the last SetText, AddRow, RemoveRow or EvaluateAll.
    size_t LastEvaluationCount() const { return m_nEvaluations; }

    // The first problems in the order of the form, at most maxProblems.
    std::vector<CProblem> Validate(size_t maxProblems) const;
    // The problem of one instance ("" when none), without its place.
    std::wstring CheckInstance(const CFieldRef& ref) const;
    // "第5行 营业成本", "发票明细第2行 金额" or the label alone.
    std::wstring Place(const CFieldRef& ref) const;
    // The template's line number of a field, 0 for none.
    int LineOf(int field) const;

    CFormValues Values() const;
    // Replaces the entered values (data file loading); computed values are recomputed.
    void AssignInputs(const CFormValues& values);

private:
    bool FieldsOfLine(int line, CLineFields& fields) const override;
    int GroupOf(int field) const override;
    bool IsNumeric(int field) const override;
    CDecimal Value(int field, int row) const override;

    bool BindTemplate(std::wstring& error);
    // A required field that nobody can fill in (not on the form, or read-only) and whose
    // default does not fill it would keep every save from passing the check.
    bool CheckRequiredFieldsFillable(std::wstring& error) const;
    bool CompileFormulas(std::wstring& error);
    bool OrderFormulas(std::wstring& error);
    void ListDependents();
    const int* DependentsBegin(int field) const { return m_dependents.data() + m_dependentStart[field]; }
    const int* DependentsEnd(int field) const { return m_dependents.data() + m_dependentStart[field + 1]; }
    void StoreText(int field, int row, const std::wstring& text);
    // Evaluates one computed field (every line of its group); true when a text changed.
    bool Evaluate(int field, std::vector<CFieldRef>* changed);
    void EvaluateDependents(int field, std::vector<CFieldRef>* changed);
    int Position(const CFieldRef& ref) const;
    std::wstring RuleProblem(size_t rule, int row) const;

    CFormDefinition m_def;
    CFormTemplate m_tmpl;
    std::vector<CRowValues<std::wstring>> m_texts;
    std::vector<CRowValues<CDecimal>> m_numbers;        // parsed numeric values (0 for empty)
    std::vector<CRowValues<std::wstring>> m_evalErrors; // computed fields only
    std::vector<CFormula> m_formulas;               // per field, compiled for computed ones
    std::vector<CFormula> m_rules;                  // per rule
    std::vector<int> m_order;                       // computed fields, dependencies first
    std::vector<int> m_orderIndex;                  // per field, its place in m_order (-1)
    // Per field f, the computed fields reading it: m_dependents[m_dependentStart[f] ...
    // m_dependentStart[f + 1]). Flat: most fields have one or none.
    std::vector<int> m_dependentStart;
    std::vector<int> m_dependents;
    std::vector<int> m_fieldLine;                   // per field, template line number
    std::vector<int> m_fieldPosition;               // per field, order of its first cell
    // By line number: where its numeric fields start in m_lineFieldList and how many there
    // are (-1 for a number the template lacks). A line's fields are listed together.
    struct CLineSlot {
        int start = -1;
        int count = 0;
    };
    std::vector<CLineSlot> m_lines;
    std::vector<int> m_lineFieldList;
    std::vector<int> m_rowCounts;                   // per group
    std::wstring m_strAccount, m_strTenant;
    size_t m_nEvaluations = 0;
};

} // namespace FormEngine
