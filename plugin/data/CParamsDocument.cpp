/*
 * Turns a wide-character JSON text into a parsed value and answers questions about its top level.
 * Parse comes first: it converts the text to UTF-8, parses it and replaces m_root, which the
 * getters read. The keyed getters turn a missing key or an object or array value into an empty
 * text or 0.
 */
#include "data/CParamsDocument.h"
#include <json/reader.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Deep nesting overflows a thread's stack long before jsoncpp's default limit of 1000.
constexpr int kStackLimit = 64;

std::string ToUtf8(const wchar_t* text)
{
    BaseLib::CTString source(text);
    int size = source.ToUtf8(nullptr, 0);
    // The size counts the terminating null: "abc" gives 4, needs a buffer of 4 and is cut back to
    // 3 bytes below.
    if (size <= 1) return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    if (source.ToUtf8(&bytes[0], size) == 0) return std::string();
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

} // namespace

bool CParamsDocument::Parse(const wchar_t* text)
{
    // Cleared first, so a failed parse never leaves the previous document readable.
    m_root = Json::Value();
    if (!text || !*text) return false;
    try {
        std::string bytes = ToUtf8(text);
        if (bytes.empty()) return false;
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = kStackLimit;
        builder["collectComments"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // Parsed into a local value, so a text that fails half-way never reaches m_root.
        Json::Value root;
        std::string errors;
        if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors)) return false;
        m_root = std::move(root);
        return true;
    } catch (...) {
        m_root = Json::Value();
        return false;
    }
}

bool CParamsDocument::GetStringRoot(BaseLib::CTString& text) const
{
    if (!m_root.isString()) return false;
    text = BaseLib::CTString::FromUtf8(m_root.asCString());
    return true;
}

bool CParamsDocument::Has(const char* key) const
{
    // jsoncpp allows a member lookup only on an object or null value, so the type is tested first.
    return m_root.isObject() && m_root.isMember(key);
}

BaseLib::CTString CParamsDocument::GetText(const char* key) const
{
    if (!Has(key)) return BaseLib::CTString();
    const Json::Value& value = m_root[key];
    // Numbers and booleans do have a text form: 5 gives "5" and true gives "true".
    if (value.isNull() || value.isObject() || value.isArray()) return BaseLib::CTString();
    try {
        std::string bytes = value.asString();
        return BaseLib::CTString::FromUtf8(bytes.c_str(), static_cast<int>(bytes.size()));
    } catch (...) {
        return BaseLib::CTString();
    }
}

long CParamsDocument::GetNumber(const char* key) const
{
    if (!Has(key)) return 0;
    const Json::Value& value = m_root[key];
    if (value.isNull() || value.isObject() || value.isArray()) return 0;
    try {
        // Going through the text makes a bare 3 and a quoted "3" both give 3.
        return std::atol(value.asString().c_str());
    } catch (...) {
        return 0;
    }
}
