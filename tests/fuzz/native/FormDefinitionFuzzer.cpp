// form-definition.xml from its bytes: the reader, the checks of every field on the values the
// definition itself gives, and the form built from it with a template that shows every field
// (formulas compiled and ordered, everything computed and validated).
#include "FuzzInput.h"
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CFormModel.h"

using namespace FormEngine;

namespace {

std::wstring Escaped(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Every field outside groups on a numbered line of its own, each group's fields on its
// repeated line, as many as there are columns.
std::wstring TemplateFor(const CFormDefinition& def)
{
    constexpr size_t kColumns = 50;
    std::wstring xml = L"<form-template version=\"1\" form=\"" + Escaped(def.Id()) + L"\"><columns>";
    for (size_t i = 0; i < kColumns; ++i) xml += L"<column width=\"10\"/>";
    xml += L"</columns><section>";
    int line = 0;
    for (const CFieldDef& f : def.Fields())
        if (f.group < 0 && line < 4000) xml += L"<line no=\"" + std::to_wstring(++line) + L"\"><cell field=\"" + Escaped(f.id) + L"\"/></line>";
    for (const CGroupDef& g : def.Groups()) {
        xml += L"<repeat group=\"" + Escaped(g.id) + L"\"><line>";
        for (size_t i = 0; i < g.fields.size() && i < kColumns; ++i)
            xml += L"<cell field=\"" + Escaped(def.Fields()[g.fields[i]].id) + L"\"/>";
        xml += L"</line></repeat>";
    }
    return xml + L"</section></form-template>";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFormDefinition def;
    std::wstring error;
    if (!def.LoadFile(FuzzInput::AsFile(data, size, L"form-definition.xml"), error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (size_t i = 0; i < def.Fields().size(); ++i) {
        const CFieldDef& f = def.Fields()[i];
        FUZZ_CHECK(def.FindField(f.id) == static_cast<int>(i));
        for (const std::wstring* text : {&f.defaultText, &f.minText, &f.maxText}) {
            (void)CheckFieldValue(f, *text);
            const std::wstring normal = NormalizeFieldValue(f, *text);
            FUZZ_CHECK(NormalizeFieldValue(f, normal) == normal);
        }
        for (const CFieldOption& o : f.options) (void)CheckFieldValue(f, o.value);
    }
    CFormTemplate formTemplate;
    if (!formTemplate.LoadText(TemplateFor(def), error)) return 0;
    CFormModel model;
    if (!model.Build(std::move(def), std::move(formTemplate), error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    (void)model.Validate(50);
    // Each input field takes another's default, which recomputes what depends on it.
    const auto& fields = model.Definition().Fields();
    for (size_t i = 0; i < fields.size() && i < 200; ++i) {
        if (!fields[i].IsInput()) continue;
        const std::wstring& text = fields[(i + 1) % fields.size()].defaultText;
        (void)model.SetText(static_cast<int>(i), 0, text);
        if (fields[i].group < 0 || model.RowCount(fields[i].group) > 0) FUZZ_CHECK(model.Text(static_cast<int>(i), 0) == text);
    }
    for (size_t g = 0; g < model.Definition().Groups().size(); ++g) {
        if (model.AddRow(static_cast<int>(g))) (void)model.RemoveRow(static_cast<int>(g), 0);
    }
    (void)model.Validate(50);
    return 0;
}
