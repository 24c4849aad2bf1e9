#pragma once
#include "FormEngine/CDecimal.h"
#include <string>
#include <vector>

namespace FormEngine {

enum class FieldType { Text, Integer, Amount, Decimal, Date, Choice, Check };
enum class FieldFormat { None, Digits, CreditCode, IdentityNumber, Phone };
enum class FieldBinding { None, Account, Tenant };

struct CFieldOption {
    std::wstring value;
    std::wstring label;
};

struct CFieldDef {
    std::wstring id;
    std::wstring label;
    FieldType type = FieldType::Text;
    int scale = 0; // decimals of a number
    FieldFormat format = FieldFormat::None;
    FieldBinding binding = FieldBinding::None;
    bool required = false;
    bool readOnly = false;
    int minLength = -1;
    int maxLength = -1;
    bool hasMin = false;
    bool hasMax = false;
    CDecimal minValue, maxValue; // numbers
    int minDate = 0, maxDate = 0; // dates, YYYYMMDD
    std::wstring minText, maxText; // as written, for messages
    std::wstring defaultText;
    std::wstring formula;
    std::vector<CFieldOption> options;
    int group = -1;
    int sourceLine = 0;

    bool IsNumeric() const;
    bool IsComputed() const { return !formula.empty(); }
    bool IsInput() const { return !IsComputed() && binding == FieldBinding::None && !readOnly; }
};

struct CGroupDef {
    std::wstring id;
    std::wstring label;
    int minRows = 0;
    int maxRows = 200;
    int initialRows = 1;
    std::vector<int> fields;
};

struct CRuleDef {
    std::wstring test;    // a formula that must not be 0
    std::wstring message; // shown when it is
    std::wstring field;   // where the message points (line, label, focus)
    int group = -1;       // a rule of a group holds on each of its lines
    int sourceLine = 0;
};

// "form-definition.xml": the fields of one form, their rules and formulas, its groups of
// repeating lines and its cross-field rules. Load checks everything that can be checked
// without the template; formulas are compiled by CFormModel, which knows the lines.
class CFormDefinition {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr size_t kMaxFields = 5000;
    static constexpr size_t kMaxOptions = 1000;

    [[nodiscard]] bool LoadFile(const std::wstring& path, std::wstring& error);
    [[nodiscard]] bool LoadText(const std::wstring& xml, std::wstring& error);

    const std::wstring& Id() const { return m_strId; }
    const std::wstring& Title() const { return m_strTitle; }
    int FormVersion() const { return m_nFormVersion; }
    const std::vector<CFieldDef>& Fields() const { return m_fields; }
    const std::vector<CGroupDef>& Groups() const { return m_groups; }
    const std::vector<CRuleDef>& Rules() const { return m_rules; }
    int FindField(const std::wstring& id) const;
    int FindGroup(const std::wstring& id) const;
    const std::wstring& SourceName() const { return m_strSource; }

private:
    class Reader;
    // Sized for at least this many fields without growing.
    void ReserveIndex(size_t fields);
    // Indexes the last field added, whose id is new.
    void IndexLastField();

    std::wstring m_strId;
    std::wstring m_strTitle;
    std::wstring m_strSource = L"form-definition.xml";
    int m_nFormVersion = 1;
    std::vector<CFieldDef> m_fields;
    std::vector<CGroupDef> m_groups;
    std::vector<CRuleDef> m_rules;
    // Fields by the hash of their id: open addressing over field numbers (-1 for a free
    // slot), at most half full. No node per field, and copies are one block.
    std::vector<int> m_fieldSlots;
};

// Ids of forms, fields and groups: 1 to 64 of A-Z a-z 0-9 _ -, starting with a letter or _.
bool IsPlainId(const std::wstring& id);
// The message for a value of this field ("" when it keeps the field's own rules).
std::wstring CheckFieldValue(const CFieldDef& field, const std::wstring& text);
// A value written the field's usual way ("1200" as "1200.00" for an amount); unchanged when
// it is not a value of the field's type.
std::wstring NormalizeFieldValue(const CFieldDef& field, const std::wstring& text);

} // namespace FormEngine
