#pragma once
#include "BaseLib/CTString.h"
#include <json/value.h>

// A requirement's JSON parameter object. Texts cross to and from the parser as UTF-8, so
// Chinese names and \u escapes survive whatever the system's code page is.
class CParamsDocument {
public:
    // False (and an empty document) for an empty text or one that is not JSON, is nested
    // too deeply, or trips the parser in any other way.
    [[nodiscard]] bool Parse(const wchar_t* text);

    // A value parsed as a JSON string, for documents delivered quoted; false otherwise.
    [[nodiscard]] bool GetStringRoot(BaseLib::CTString& text) const;

    bool Has(const char* key) const;
    // Empty when the key is missing or its value has no text form (an object or array).
    BaseLib::CTString GetText(const char* key) const;
    // The text read with atol rules: leading blanks, optional sign, digits; 0 otherwise.
    long GetNumber(const char* key) const;

private:
    Json::Value m_root;
};
