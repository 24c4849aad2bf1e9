#pragma once
// A small form (income, cost, a computed profit, an optional note and the bound account) written into
// a folder, for the tests of the editing window and of the form page.
#include <fstream>
#include <string>
#include <windows.h>

namespace TestForm {

// Lines 1 and 2 take amounts, line 3 is computed; income is required and must not be negative.
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<form-template version=\"1\" form=\"QF1\" title=\"测试申报表\">\n"
    "  <columns><column role=\"line\" width=\"50\" title=\"行次\"/><column width=\"220\" title=\"项目\"/>"
    "<column width=\"180\" title=\"金额\"/></columns>\n"
    "  <section title=\"申报数据\">\n"
    "    <line no=\"1\"><cell text=\"营业收入\"/><cell field=\"income\"/></line>\n"
    "    <line no=\"2\"><cell text=\"营业成本\"/><cell field=\"cost\"/></line>\n"
    "    <line no=\"3\"><cell text=\"利润总额\"/><cell field=\"profit\"/></line>\n"
    "    <line no=\"4\"><cell text=\"备注\"/><cell field=\"note\"/></line>\n"
    "    <line><cell text=\"申报账号\"/><cell field=\"account\"/></line>\n"
    "  </section>\n"
    "</form-template>\n";

constexpr char kDefinition[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<form-definition version=\"1\" id=\"QF1\" form-version=\"1\" title=\"测试申报表\">\n"
    "  <field id=\"income\" label=\"营业收入\" type=\"amount\" required=\"true\" min=\"0\"/>\n"
    "  <field id=\"cost\" label=\"营业成本\" type=\"amount\" min=\"0\"/>\n"
    "  <field id=\"profit\" label=\"利润总额\" type=\"amount\" formula=\"income - cost\"/>\n"
    "  <field id=\"note\" label=\"备注\" type=\"text\" length=\"40\"/>\n"
    "  <field id=\"account\" label=\"申报账号\" bind=\"account\"/>\n"
    "</form-definition>\n";

// A saved data file of this form with income and cost.
inline std::string DataFile(const char* income, const char* cost)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<form-data version=\"1\" form=\"QF1\" form-version=\"1\">"
                       "<value field=\"income\">") +
           income + "</value><value field=\"cost\">" + cost + "</value></form-data>\n";
}

inline bool WriteText(const std::wstring& path, const std::string& text)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    ::CloseHandle(file);
    return ok;
}

// Creates folder (its parent must exist) with the template and the definition.
inline bool WriteFormFolder(const std::wstring& folder)
{
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return WriteText(folder + L"\\form.cll", kTemplate) && WriteText(folder + L"\\form-definition.xml", kDefinition);
}

} // namespace TestForm
