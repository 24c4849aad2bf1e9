// A formula from its text, compiled against a small form (numeric fields, a text field, lines
// L1 to L4 and a group of three lines holding extreme values) outside and inside the group,
// then evaluated on every line.
#include "FuzzInput.h"
#include "FormEngine/CFormula.h"
#include <algorithm>
#include <vector>

using namespace FormEngine;

namespace {

struct TestField {
    const wchar_t* name;
    int group;
    bool numeric;
    std::vector<CDecimal> values; // one per line of its group
};

// The position in this array is the field's number for the formula engine, and Form's m_lines
// refers to it. Inserting or reordering entries changes what the lines show.
const TestField kFields[] = {
    {L"a", -1, true, {CDecimal(1250, 2)}},
    {L"b", -1, true, {CDecimal(-3, 0)}},
    {L"big", -1, true, {CDecimal(INT64_MAX, 0)}},
    {L"tiny", -1, true, {CDecimal(INT64_MIN, 18)}},
    {L"t", -1, false, {CDecimal()}},
    {L"x", 0, true, {CDecimal(1, 0), CDecimal(1, 10), CDecimal(-9999999999999, 2)}},
    {L"y", 0, true, {CDecimal(), CDecimal(INT64_MAX, 3), CDecimal(5, 1)}},
};
// Must equal the number of values that x and y have; Value would answer a row beyond them with a
// default CDecimal.
constexpr int kGroupRows = 3;

// Serves as the scope while a formula is compiled and as the values while it is evaluated. Nothing
// changes after construction, so one static instance does for every input.
class Form : public IFormulaScope, public IFormulaValues {
public:
    Form() : m_lines{{0}, {1}, {2, 3}, {5}} {}

    int FindField(const std::wstring& name) const override
    {
        // The prefix "g." is accepted only for fields of group 0: "g.x" gives 5, as plain "x"
        // does, while "g.a" finds the name but fails on the group and gives -1.
        const std::wstring bare = name.compare(0, 2, L"g.") == 0 ? name.substr(2) : name;
        for (size_t i = 0; i < std::size(kFields); ++i)
            if (bare == kFields[i].name && (bare == name || kFields[i].group == 0)) return static_cast<int>(i);
        return -1;
    }
    int GroupOf(int field) const override { return kFields[field].group; }
    bool IsNumeric(int field) const override { return kFields[field].numeric; }
    bool FieldsOfLine(int line, CLineFields& fields) const override
    {
        // Lines count from 1. The caller gets a pointer into m_lines, not a copy, so it is good
        // only as long as the form lives.
        if (line < 1 || line > 4) return false;
        const std::vector<int>& shown = m_lines[static_cast<size_t>(line - 1)];
        fields.first = shown.data();
        fields.count = shown.size();
        return true;
    }
    CDecimal Value(int field, int row) const override
    {
        const auto& values = kFields[field].values;
        return row >= 0 && static_cast<size_t>(row) < values.size() ? values[static_cast<size_t>(row)] : CDecimal();
    }
    int RowCount(int group) const override { return group == 0 ? kGroupRows : 1; }

private:
    std::vector<std::vector<int>> m_lines;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    if (!FuzzInput::AsText(data, size, text)) return 0;
    static const Form form;
    for (int group : {-1, 0}) {
        CFormula formula;
        std::wstring error;
        if (!formula.Compile(text, form, group, error)) {
            FUZZ_CHECK(!error.empty() && !formula.IsCompiled());
            continue;
        }
        const std::vector<int>& deps = formula.Dependencies();
        // Sorted and without equal neighbours together mean strictly ascending, so no field is
        // listed twice.
        FUZZ_CHECK(std::is_sorted(deps.begin(), deps.end()) && std::adjacent_find(deps.begin(), deps.end()) == deps.end());
        for (int row = 0; row < (group < 0 ? 1 : kGroupRows); ++row) {
            CDecimal first, second;
            std::wstring why;
            const bool ok = formula.Evaluate(form, row, first, why);
            FUZZ_CHECK(ok || !why.empty());
            // A second evaluation must agree in outcome and, on success, in value, which shows up
            // state carried over from the first. The && makes sure second is filled before it is
            // compared.
            FUZZ_CHECK(ok == formula.Evaluate(form, row, second, why) && (!ok || first.Compare(second) == 0));
            if (ok) FUZZ_CHECK(first.Scale() >= 0 && first.Scale() <= CDecimal::kMaxScale);
        }
    }
    return 0;
}
