// A filled form's data file from its bytes, read into each sample form. What was read is
// written again with everything and read back: it must give the same values.
#include "FuzzInput.h"
#include "FormEngine/CFormDataFile.h"
#include "FormEngine/CFormModel.h"
#include <memory>
#include <vector>

using namespace FormEngine;

namespace {

const wchar_t* const kSampleForms[] = {L"企业基础信息采集表", L"企业所得税季度预缴申报表", L"发票信息核对表"};

struct SampleForm {
    CFormModel model, again;
};

std::vector<std::unique_ptr<SampleForm>>& Forms()
{
    static std::vector<std::unique_ptr<SampleForm>> forms = [] {
        std::vector<std::unique_ptr<SampleForm>> all;
        for (const wchar_t* name : kSampleForms) {
            all.push_back(std::make_unique<SampleForm>());
            FuzzInput::LoadSampleModel(name, all.back()->model);
            FuzzInput::LoadSampleModel(name, all.back()->again);
        }
        return all;
    }();
    return forms;
}

bool AnySurrogate(const CFormValues& values)
{
    for (const auto& field : values)
        for (const std::wstring& text : field)
            if (FuzzInput::HasSurrogate(text)) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = FuzzInput::AsFile(data, size, L"data.xml");
    for (auto& form : Forms()) {
        CFormModel& model = form->model;
        model.Reset();
        std::wstring error;
        if (!CFormDataFile::Read(path, model, error)) {
            FUZZ_CHECK(!error.empty());
            continue;
        }
        (void)model.Validate(50);
        // pugixml takes a 32-bit wchar_t for UTF-32 and writes each half of a surrogate pair on
        // its own, as bytes no UTF-8 reader accepts; the Windows build writes the character (and
        // drops a lone half). Values beyond the first plane cannot come back here.
        if (AnySurrogate(model.Values())) continue;
        const std::string written = CFormDataFile::Write(model, CFormDataFile::EmptyValues | CFormDataFile::Labels | CFormDataFile::Computed,
                                                         L"2026-12-01T00:00:00Z");
        form->again.Reset();
        FUZZ_CHECK(CFormDataFile::Read(FuzzInput::AsFile(written, L"again.xml"), form->again, error));
        FUZZ_CHECK(form->again.Values() == model.Values());
    }
    return 0;
}
