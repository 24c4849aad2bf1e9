#pragma once
// Builds form models from template and definition texts for the engine tests.
#include "FormEngine/CFormModel.h"
#include <string>

namespace FormFixture {

// A definition document around the given fields, groups and rules.
inline std::wstring Definition(const std::wstring& body, const std::wstring& id = L"T1")
{
    return L"<form-definition version=\"1\" id=\"" + id + L"\" form-version=\"2\" title=\"测试表\">" + body + L"</form-definition>";
}

// A template with one section of (line number, label, value) columns.
inline std::wstring Template(const std::wstring& lines, const std::wstring& id = L"T1")
{
    return L"<form-template version=\"1\" form=\"" + id + L"\" title=\"测试表\"><columns><column role=\"line\" width=\"40\"/>"
           L"<column width=\"200\"/><column width=\"150\"/></columns><section title=\"一\">" +
           lines + L"</section></form-template>";
}

inline std::wstring Line(int no, const std::wstring& field)
{
    return L"<line no=\"" + std::to_wstring(no) + L"\"><cell text=\"" + field + L"\"/><cell field=\"" + field + L"\"/></line>";
}

inline bool Build(FormEngine::CFormModel& model, const std::wstring& tmpl, const std::wstring& def, std::wstring& error)
{
    FormEngine::CFormTemplate t;
    FormEngine::CFormDefinition d;
    return t.LoadText(tmpl, error) && d.LoadText(def, error) && model.Build(std::move(d), std::move(t), error);
}

} // namespace FormFixture
