/*
 * Turns the store's JSON documents into jsoncpp values and back. A read loads the whole file,
 * steps over a UTF-8 byte order mark, parses strictly and accepts an object as root and nothing
 * else. A write builds the entire text in memory before it touches the disk, then leaves replacing
 * the old file to CFileWriter. The typed getters share Member, which gives the same null for a
 * missing key and for a parent that is not an object.
 */
#include "JsonFile.h"
#include "CFileWriter.h"
#include "TextUtil.h"
#include "UniqueHandle.h"
#include <cstring>
#include <memory>
#include <windows.h>

namespace LinkAgent {

namespace {

// Store documents nest a few levels; a deep document would exhaust a thread's stack first.
constexpr int kStackLimit = 64;
// 536,870,912 bytes: below the DWORD limit, so ReadWholeFile can ask for all that remains in one
// ReadFile call.
constexpr __int64 kMaxFileBytes = 512ll << 20;

// The type test comes first because jsoncpp's find raises an error on an array or a scalar. The
// pointer leads into object and must not outlive a change to it.
const Json::Value* Member(const Json::Value& object, const char* key)
{
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::strlen(key));
}

} // namespace

bool ParseJson(const char* begin, const char* end, Json::Value& root)
{
    // jsoncpp throws when the nesting passes stackLimit, so a document that is too deep ends in
    // the catch and counts as a failed parse.
    try {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = kStackLimit;
        builder["failIfExtra"] = true;
        builder["collectComments"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        return reader->parse(begin, end, &root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes, bool& missing)
{
    missing = false;
    // Sharing delete access lets another process move a new version over the path while this
    // handle is open; a reader that refused it would make that replacement fail.
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxFileBytes) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    // ReadFile may deliver less than asked. Zero bytes before the expected size is a failure, so a
    // partial text is not handed on; an empty file skips the loop and succeeds.
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - done);
        if (!ReadFile(file.Get(), &bytes[done], want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

JsonRead ReadJsonFile(const std::wstring& path, Json::Value& root)
{
    std::string bytes;
    bool missing = false;
    if (!ReadWholeFile(path, bytes, missing)) return missing ? JsonRead::Missing : JsonRead::Bad;
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    if (bytes.size() >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
    if (!ParseJson(begin, end, root) || !root.isObject()) return JsonRead::Bad;
    return JsonRead::Ok;
}

bool WriteJsonFile(const std::wstring& path, const Json::Value& root, __int64 failAfterBytes,
                   DWORD& error, CFileStamp* written)
{
    // Stands for a failure to serialize; the later steps replace it with their own error.
    error = ERROR_INVALID_DATA;
    std::string text;
    try {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        builder["emitUTF8"] = true;
        text = Json::writeString(builder, root);
        text += '\n';
    } catch (const std::exception&) {
        return false;
    }
    std::wstring folder, name;
    if (!SplitPath(path, folder, name) || !EnsureFolder(folder)) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    CFileWriter writer(folder, failAfterBytes);
    if (writer.Write(text.data(), static_cast<DWORD>(text.size())) && writer.Commit(path, written)) {
        error = 0;
        return true;
    }
    error = writer.Error();
    return false;
}

// The range is checked before asInt: 3000000000 gives the fallback instead of throwing, and true
// counts as 1.
int JsonInt(const Json::Value& object, const char* key, int fallback)
{
    const Json::Value* value = Member(object, key);
    if (value == nullptr) return fallback;
    if (value->isInt()) return value->asInt();
    if (value->isBool()) return value->asBool() ? 1 : 0;
    return fallback;
}

bool JsonBool(const Json::Value& object, const char* key, bool fallback)
{
    const Json::Value* value = Member(object, key);
    if (value == nullptr) return fallback;
    if (value->isBool()) return value->asBool();
    if (value->isInt()) return value->asInt() != 0;
    return fallback;
}

// begin and end point into the JSON value, so they hold only while it is unchanged. The length
// comes from the pair, not from a terminating zero.
bool JsonRawString(const Json::Value& object, const char* key, const char*& begin,
                   const char*& end)
{
    const Json::Value* value = Member(object, key);
    return value != nullptr && value->isString() && value->getString(&begin, &end);
}

std::string JsonString(const Json::Value& object, const char* key)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (JsonRawString(object, key, begin, end)) return std::string(begin, end);
    return {};
}

} // namespace LinkAgent
