// form.cll from its bytes: the reader, and a template of a sample form's id built with that
// form's definition, computed and validated.
#include "FuzzInput.h"
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CFormModel.h"
#include "FormEngine/CFormTemplate.h"
#include <vector>

using namespace FormEngine;

namespace {

// The sample definitions are loaded on the first call and kept for the rest of the process, so
// each later input costs only the parse of its template.
const std::vector<CFormDefinition>& Definitions()
{
    static const std::vector<CFormDefinition> definitions = [] {
        std::vector<CFormDefinition> all;
        for (const wchar_t* name : {L"企业基础信息采集表", L"企业所得税季度预缴申报表", L"发票信息核对表"}) {
            std::wstring error;
            // The definition is created in the vector first and loaded in place; a sample that
            // fails to load ends the run.
            all.emplace_back();
            FUZZ_CHECK(all.back().LoadFile(FuzzInput::SampleForm(name) + L"form-definition.xml", error));
        }
        return all;
    }();
    return definitions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFormTemplate formTemplate;
    std::wstring error;
    if (!formTemplate.LoadFile(FuzzInput::AsFile(data, size, L"form.cll"), error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const CTemplateSection& section : formTemplate.Sections()) {
        for (const CTemplateLine& line : section.lines) {
            int spans = 0;
            for (const CTemplateCell& cell : line.cells) spans += cell.span;
            // A line may fill fewer columns than its section has, but its cells must never add up
            // to more.
            FUZZ_CHECK(spans <= CFormTemplate::PlainColumns(section));
        }
    }
    for (const CFormDefinition& definition : Definitions()) {
        // An input whose id matches none of the samples has only the reader and the span check run
        // on it.
        if (definition.Id() != formTemplate.FormId()) continue;
        CFormModel model;
        if (!model.Build(definition, std::move(formTemplate), error)) {
            FUZZ_CHECK(!error.empty());
            return 0;
        }
        for (size_t i = 0; i < model.Definition().Fields().size(); ++i) (void)model.Place({static_cast<int>(i), 0});
        (void)model.Validate(50);
        // The template was moved into the model, so its id must not be compared with the remaining
        // definitions.
        break;
    }
    return 0;
}
