#pragma once
// What the readers need of the system besides pugixml: a whole file's bytes (ReadFileBytes,
// declared with CXmlSource) and UTF-8 turned into UTF-16. Win32Files.cpp has them for
// Windows, PortableFiles.cpp for a build that has only the C++ library.
#include <cstddef>
#include <string>

namespace FormEngine {

// UTF-8 bytes as UTF-16 code units, one unit per wchar_t; false for bytes that are not
// UTF-8 (a truncated or overlong sequence, a surrogate, a value above U+10FFFF).
[[nodiscard]] bool Utf8ToUtf16(const char* bytes, size_t count, std::wstring& text);

} // namespace FormEngine
