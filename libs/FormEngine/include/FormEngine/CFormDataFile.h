#pragma once
#include "FormEngine/CFormModel.h"
#include <string>

namespace FormEngine {

// The data file of a filled form, what Save writes and ReportForms sends: the form's id and
// version, the account and tenant, and the values by field id, group lines in order. It is
// read back only whole: a file of another form, of a newer version, with an unknown field or
// a malformed value list leaves the model as it was.
class CFormDataFile {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr size_t kMaxValueLength = 10000;

    // Bits of what is written besides each entered value.
    enum Content {
        EmptyValues = 0x1,
        Labels = 0x2,
        Computed = 0x4,
    };

    // UTF-8 XML. savedAt: an ISO 8601 time, written as given.
    static std::string Write(const CFormModel& model, int content, const std::wstring& savedAt);
    [[nodiscard]] static bool Read(const std::wstring& path, CFormModel& model, std::wstring& error);
    [[nodiscard]] static bool ReadText(const std::wstring& xml, const std::wstring& name, CFormModel& model, std::wstring& error);
};

} // namespace FormEngine
