#pragma once
#include <string>
#include <vector>

namespace FormEngine {

enum class ColumnRole { Plain, LineNumber, Unit };
enum class CellAlign { Left, Center, Right };

struct CTemplateColumn {
    int width = 100;
    std::wstring title;
    ColumnRole role = ColumnRole::Plain;
};

struct CTemplateCell {
    std::wstring text;  // a fixed label
    std::wstring field; // or the field whose value the cell shows
    int span = 1;
    CellAlign align = CellAlign::Left;
    bool bold = false;
};

struct CTemplateLine {
    int number = 0;     // "行次", 0 for none
    std::wstring unit;  // shown in the unit column
    std::wstring group; // a repeating group's line, shown once per line of the group
    std::vector<CTemplateCell> cells;
    int sourceLine = 0;
};

struct CTemplateSection {
    std::wstring title;
    std::vector<CTemplateColumn> columns; // the form's unless the section has its own
    std::vector<CTemplateLine> lines;
};

// "form.cll": the layout of a form, nothing about its values. Each line's cells fill the
// plain columns left to right (a span takes several); the line-number and unit columns show
// the line's own number and unit.
class CFormTemplate {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr size_t kMaxLines = 5000;
    static constexpr size_t kMaxCells = 20000;

    [[nodiscard]] bool LoadFile(const std::wstring& path, std::wstring& error);
    [[nodiscard]] bool LoadText(const std::wstring& xml, std::wstring& error);

    const std::wstring& FormId() const { return m_strFormId; }
    const std::wstring& DefinitionName() const { return m_strDefinition; }
    const std::wstring& Title() const { return m_strTitle; }
    const std::vector<CTemplateSection>& Sections() const { return m_sections; }
    const std::wstring& SourceName() const { return m_strSource; }
    // Plain columns a line of the section fills.
    static int PlainColumns(const CTemplateSection& section);

private:
    class Reader;
    std::wstring m_strFormId;
    std::wstring m_strDefinition = L"form-definition.xml";
    std::wstring m_strTitle;
    std::wstring m_strSource = L"form.cll";
    std::vector<CTemplateSection> m_sections;
};

} // namespace FormEngine
