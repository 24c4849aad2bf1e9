#include "FuzzInput.h"
#include "Utf8Text.h"
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace FuzzInput {

namespace {

// The C library's wide character classes the engine asks (iswspace, iswalpha) are those of
// Windows for far more characters in a Unicode locale than in "C".
const bool g_locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Made on first use, removed when the process ends. In memory where the system has such a
// folder: a disk's file system flushes a file rewritten from the start, at a cost that
// dwarfs the parse.
std::filesystem::path TemporaryRoot()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct InputFolder {
    InputFolder() : path(TemporaryRoot() / ("quill-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~InputFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    const std::filesystem::path path;
};

std::string Folder()
{
    static const InputFolder folder;
    return folder.path.string();
}

} // namespace

void Check(bool holds, const char* what, const char* file, int line)
{
    if (holds) return;
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
    std::abort();
}

std::wstring AsFile(const uint8_t* data, size_t size, const wchar_t* leaf)
{
    std::string path = Folder() + "/";
    for (const wchar_t* p = leaf; *p; ++p) path += static_cast<char>(*p);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "the input file can be written", __FILE__, __LINE__);
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    Check(std::fclose(f) == 0 && written, "the input file is written", __FILE__, __LINE__);
    return Widen(path);
}

std::wstring AsFile(const std::string& bytes, const wchar_t* leaf)
{
    return AsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), leaf);
}

bool AsText(const uint8_t* data, size_t size, std::wstring& text)
{
    if (size > 0 && data[0] == 0xFF) {
        text.clear();
        for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        return true;
    }
    return FormEngine::Utf8ToUtf16(reinterpret_cast<const char*>(data), size, text);
}

std::wstring SampleForm(const wchar_t* name)
{
    std::wstring folder = Widen(QUILL_SOURCE_DIR "/libs/LinkAgent/sample-store/local/forms/") + name + L"/";
    return folder;
}

void LoadSampleModel(const wchar_t* name, FormEngine::CFormModel& model)
{
    FormEngine::CFormDefinition definition;
    FormEngine::CFormTemplate formTemplate;
    std::wstring error;
    const std::wstring folder = SampleForm(name);
    Check(definition.LoadFile(folder + L"form-definition.xml", error), "a sample definition loads", __FILE__, __LINE__);
    Check(formTemplate.LoadFile(folder + L"form.cll", error), "a sample template loads", __FILE__, __LINE__);
    Check(model.Build(std::move(definition), std::move(formTemplate), error), "a sample form builds", __FILE__, __LINE__);
}

bool HasSurrogate(const std::wstring& text)
{
    for (wchar_t c : text)
        if (static_cast<unsigned>(c) >= 0xD800 && static_cast<unsigned>(c) <= 0xDFFF) return true;
    return false;
}

} // namespace FuzzInput
