#include "FormEngine/CXmlSource.h"
#include "Utf8Text.h"
#include <algorithm>
#include <cwchar>

namespace FormEngine {

namespace {

bool DecodeText(const std::vector<char>& bytes, std::wstring& text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        if (n % 2 != 0) return false;
        // Unit by unit rather than a copy of the bytes, so a wchar_t wider than a unit holds
        // the same units.
        text.resize((n - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<wchar_t>(b[2 + 2 * i] | b[3 + 2 * i] << 8);
        return true;
    }
    size_t skip = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    text.clear();
    return Utf8ToUtf16(bytes.data() + skip, n - skip, text);
}

// A character reference to U+0000 (&#0;, &#x00;) at i.
bool IsNullReference(const std::wstring& text, size_t i)
{
    if (i + 2 >= text.size() || text[i + 1] != L'#') return false;
    size_t j = i + 2;
    if (text[j] == L'x' || text[j] == L'X') ++j;
    const size_t digits = j;
    while (j < text.size() && text[j] == L'0') ++j;
    return j > digits && j < text.size() && text[j] == L';';
}

// Where each line starts, and the offset of the first character U+0000, written as itself or
// as a character reference, or npos. XML has no such character, and the parser would end the
// text at it, so a value would lose everything after it without a word. One pass: most
// characters are above '&' and are passed over at once.
size_t ScanLinesAndNull(const std::wstring& text, std::vector<size_t>& lineStarts)
{
    lineStarts.assign(1, 0);
    size_t null = std::wstring::npos;
    const wchar_t* p = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = p[i];
        if (c > L'&') continue;
        if (c == L'\n') lineStarts.push_back(i + 1);
        else if (null == std::wstring::npos && (c == L'\0' || (c == L'&' && IsNullReference(text, i)))) null = i;
    }
    return null;
}

std::wstring ParseProblem(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_end_element_mismatch: return L"开始和结束标记不配对";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_end_element: return L"标记写得不对";
    case pugi::status_bad_attribute: return L"属性写得不对";
    case pugi::status_no_document_element: return L"不是 XML 文档 (没有根元素)";
    default: return L"不是有效的 XML";
    }
}

} // namespace

std::wstring LeafName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool CXmlSource::LoadFile(const std::wstring& path, std::wstring& error)
{
    m_strName = LeafName(path);
    std::vector<char> bytes;
    if (!ReadFileBytes(path, kMaxFileBytes, bytes, error)) return false;
    if (!DecodeText(bytes, m_text)) {
        error = m_strName + L": 不是 UTF-8 编码的文本";
        return false;
    }
    return Parse(error);
}

bool CXmlSource::LoadText(const std::wstring& text, const std::wstring& name, std::wstring& error)
{
    m_strName = name;
    m_text = text;
    return Parse(error);
}

bool CXmlSource::Parse(std::wstring& error)
{
    // The lines are found first: the document is parsed in the kept text itself instead of
    // a copy of it, which leaves that text changed (its nodes' offsets stay those of the file).
    const size_t null = ScanLinesAndNull(m_text, m_lineStarts);
    if (null != std::wstring::npos) {
        error = m_strName + L" 第" + std::to_wstring(LineAt(null)) + L"行: 含有空字符 (U+0000 或 &#0;), XML 中不允许";
        return false;
    }
    pugi::xml_parse_result result =
        m_doc.load_buffer_inplace(&m_text[0], m_text.size() * sizeof(wchar_t), pugi::parse_default, pugi::encoding_wchar);
    if (!result) {
        error = m_strName + L" 第" + std::to_wstring(LineAt(std::min<size_t>(result.offset, m_text.size()))) + L"行: " +
                ParseProblem(result.status);
        return false;
    }
    return true;
}

int CXmlSource::LineAt(size_t offset) const
{
    // Readers ask for the line of every field and cell they keep: counting from the start
    // each time made a large form take quadratic time.
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return static_cast<int>(next - m_lineStarts.begin());
}

int CXmlSource::LineOf(const pugi::xml_node& node) const
{
    ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? 0 : LineAt(static_cast<size_t>(offset));
}

std::wstring CXmlSource::Where(const pugi::xml_node& node) const
{
    int line = LineOf(node);
    return line > 0 ? m_strName + L" 第" + std::to_wstring(line) + L"行: " : m_strName + L": ";
}

bool CXmlSource::CheckRoot(const wchar_t* rootName, int newestVersion, std::wstring& error) const
{
    pugi::xml_node root = m_doc.document_element();
    if (wcscmp(root.name(), rootName) != 0) {
        error = Where(root) + L"根元素应为 <" + rootName + L">";
        return false;
    }
    pugi::xml_attribute version = root.attribute(L"version");
    const int v = version.as_int(0);
    if (!version || v < 1) {
        error = Where(root) + L"缺少格式版本 (version)";
        return false;
    }
    if (v > newestVersion) {
        error = Where(root) + L"格式版本 " + std::wstring(version.value()) + L" 比本程序支持的 (" +
                std::to_wstring(newestVersion) + L") 新";
        return false;
    }
    return true;
}

} // namespace FormEngine
