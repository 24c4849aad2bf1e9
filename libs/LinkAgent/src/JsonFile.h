#pragma once
// Reading and writing the store's JSON files. A file that fails for any reason (truncated,
// not JSON, too deep, too large) reads as bad and is never overwritten by the caller.
#include "CFileStamp.h"
#include <json/json.h>
#include <string>
#include <windows.h>

namespace LinkAgent {

enum class JsonRead { Ok, Missing, Bad };

[[nodiscard]] bool ParseJson(const char* begin, const char* end, Json::Value& root);
[[nodiscard]] bool ReadWholeFile(const std::wstring& path, std::string& bytes, bool& missing);
[[nodiscard]] JsonRead ReadJsonFile(const std::wstring& path, Json::Value& root);
// Atomic: temporary file in the same folder, flushed, then moved over path. On false, error
// holds the system error of the step that failed. written, when given, receives the stamp of
// the file as it was flushed.
[[nodiscard]] bool WriteJsonFile(const std::wstring& path, const Json::Value& root,
                                 __int64 failAfterBytes, DWORD& error,
                                 CFileStamp* written = nullptr);

// Typed reads that never throw: a member of another type gives the fallback.
int JsonInt(const Json::Value& object, const char* key, int fallback = 0);
bool JsonBool(const Json::Value& object, const char* key, bool fallback);
std::string JsonString(const Json::Value& object, const char* key);
// The raw UTF-8 bytes of a string member; false when missing or not a string.
bool JsonRawString(const Json::Value& object, const char* key, const char*& begin,
                   const char*& end);

} // namespace LinkAgent
