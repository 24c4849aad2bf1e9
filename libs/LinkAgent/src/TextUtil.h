#pragma once
// Text and path helpers of the store: UTF-8 in files, UTF-16 in records and paths.
#include "BaseLib/CTString.h"
#include <string>

namespace LinkAgent {

std::wstring Utf8ToWide(const char* text, size_t length);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text);   // null gives ""

// Assigns UTF-8 text to a record's text without a temporary string per call.
void AssignUtf8(BaseLib::CTString& target, const char* text, size_t length);

// The folder and the name joined with one backslash; empty when the folder is empty.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// Splits a full path at its last separator; false when there is no folder or no name.
[[nodiscard]] bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name);
std::wstring WithoutTrailingSeparators(std::wstring path);

// "2026-12-23 10:20", local time.
std::wstring NowText();

} // namespace LinkAgent
