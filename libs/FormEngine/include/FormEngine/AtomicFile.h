#pragma once
#include <string>

namespace FormEngine {

// Writes bytes to path through a temporary file in the same folder (a name no other process
// or thread can pick), flushed before it is renamed over path: a crash or a full disk leaves
// the previous file as it was. False with a message otherwise.
[[nodiscard]] bool WriteFileAtomically(const std::wstring& path, const std::string& bytes, std::wstring& error);

} // namespace FormEngine
