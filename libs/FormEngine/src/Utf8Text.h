#pragma once
// UTF-8 turned into UTF-16 for the readers, the same code on every build (Utf8Text.cpp). What
// they need of the system, a whole file's bytes (ReadFileBytes, declared with CXmlSource), is
// in Win32Files.cpp for Windows and PortableFiles.cpp for a build with only the C++ library.
#include <cstddef>
#include <string>

namespace FormEngine {

// UTF-8 bytes as UTF-16 code units, one unit per wchar_t; false for bytes that are not
// UTF-8 (a truncated or overlong sequence, a surrogate, a value above U+10FFFF).
[[nodiscard]] bool Utf8ToUtf16(const char* bytes, size_t count, std::wstring& text);

} // namespace FormEngine
