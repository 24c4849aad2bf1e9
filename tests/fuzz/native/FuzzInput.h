#pragma once
// What the form engine's fuzz targets share: the input as a file or as text, checks that end
// the run with a message, and the sample forms.
#include "FormEngine/CFormModel.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzInput {

// Ends the run (libFuzzer keeps the input) when a property of the engine does not hold.
#define FUZZ_CHECK(condition) ::FuzzInput::Check((condition), #condition, __FILE__, __LINE__)
void Check(bool holds, const char* what, const char* file, int line);

// The input as a file of the given (ASCII) leaf name in a folder of this process, so that it
// goes through the readers' own file route (reading, byte order marks, decoding).
std::wstring AsFile(const uint8_t* data, size_t size, const wchar_t* leaf);
std::wstring AsFile(const std::string& bytes, const wchar_t* leaf);

// The input as text the way Windows hands it over: UTF-16 code units, one per wchar_t. Bytes
// are UTF-8, or after a first byte 0xFF little-endian units, lone surrogates and all; false
// for bytes that are neither.
bool AsText(const uint8_t* data, size_t size, std::wstring& text);

// The folder of a form of the sample store, with its trailing separator.
std::wstring SampleForm(const wchar_t* name);
// A sample form's definition and template bound together; ends the run when it fails.
void LoadSampleModel(const wchar_t* name, FormEngine::CFormModel& model);

// Whether a text has a UTF-16 surrogate, half of a pair or not.
bool HasSurrogate(const std::wstring& text);

} // namespace FuzzInput
