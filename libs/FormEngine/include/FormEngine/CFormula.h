#pragma once
#include "FormEngine/CDecimal.h"
#include <string>
#include <vector>

namespace FormEngine {

// The numeric fields one template line shows.
struct CLineFields {
    const int* first = nullptr;
    size_t count = 0;
    const int* begin() const { return first; }
    const int* end() const { return first + count; }
};

// What a formula may name while it is compiled.
class IFormulaScope {
public:
    // A field by its id, or "group.field"; -1 when there is none.
    virtual int FindField(const std::wstring& name) const = 0;
    // The group of a field, -1 outside groups.
    virtual int GroupOf(int field) const = 0;
    virtual bool IsNumeric(int field) const = 0;
    // The numeric fields that template line n shows; false when there is no line n.
    virtual bool FieldsOfLine(int line, CLineFields& fields) const = 0;

protected:
    ~IFormulaScope() = default;
};

// The values a formula reads while it is evaluated.
class IFormulaValues {
public:
    // An empty or unreadable value counts as 0.
    virtual CDecimal Value(int field, int row) const = 0;
    virtual int RowCount(int group) const = 0;

protected:
    ~IFormulaValues() = default;
};

struct CFormulaNode;
struct CFormulaArg;

// A compiled formula: numbers, field ids, line references (L5), + - * /, parentheses,
// comparisons (= <> < <= > >=, giving 1 or 0), SUM, MAX, MIN over values, a line range
// (L1:L4) or a group's field, ROUND(x, n) half up, IF(c, a, b), AND, OR, NOT, ABS.
class CFormula {
public:
    static constexpr size_t kMaxLength = 8000;
    static constexpr int kMaxDepth = 64;

    CFormula();
    ~CFormula();
    CFormula(CFormula&&) noexcept;
    CFormula& operator=(CFormula&&) noexcept;

    // group: the group of the field the formula belongs to (-1 for none); a name of the same
    // group then means the same line of it.
    [[nodiscard]] bool Compile(const std::wstring& text, const IFormulaScope& scope, int group, std::wstring& error);
    // row: the line of the group being computed (ignored outside groups).
    [[nodiscard]] bool Evaluate(const IFormulaValues& values, int row, CDecimal& out, std::wstring& error) const;
    // Distinct fields the formula reads.
    const std::vector<int>& Dependencies() const { return m_dependencies; }
    bool IsCompiled() const { return !m_nodes.empty(); }

private:
    // The terms in one block, each after its operands (the root last); an operator's
    // operands are a run of m_args. A form compiles hundreds of formulas: a heap node per
    // term made compiling mostly allocation.
    std::vector<CFormulaNode> m_nodes;
    std::vector<CFormulaArg> m_args;
    std::vector<int> m_dependencies;
};

} // namespace FormEngine
