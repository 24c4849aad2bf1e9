#pragma once
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace FormEngine {

// One XML file of a form, parsed with its text kept so that messages can name lines.
// Files are UTF-8 (with or without a byte order mark) or UTF-16 with one.
class CXmlSource {
public:
    static constexpr size_t kMaxFileBytes = 8u << 20;

    CXmlSource() = default;
    // The document lies in the kept text, which must not move.
    CXmlSource(const CXmlSource&) = delete;
    CXmlSource& operator=(const CXmlSource&) = delete;

    // The file's name as messages show it (its leaf), and the parsed document. False with a
    // message for a missing, oversized, undecodable or malformed file.
    [[nodiscard]] bool LoadFile(const std::wstring& path, std::wstring& error);
    [[nodiscard]] bool LoadText(const std::wstring& text, const std::wstring& name, std::wstring& error);

    const pugi::xml_document& Document() const { return m_doc; }
    const std::wstring& Name() const { return m_strName; }
    // 1-based line of a node of this document.
    int LineOf(const pugi::xml_node& node) const;
    // "form.cll 第3行: " for the node, the start of each message about it.
    std::wstring Where(const pugi::xml_node& node) const;
    // Checks the root's name and its format version against the newest this reader knows.
    [[nodiscard]] bool CheckRoot(const wchar_t* rootName, int newestVersion, std::wstring& error) const;

private:
    [[nodiscard]] bool Parse(std::wstring& error);
    // 1-based line of a character of the text.
    int LineAt(size_t offset) const;

    std::wstring m_strName;
    std::wstring m_text; // parsed in place: the document's strings point into it
    std::vector<size_t> m_lineStarts; // offset of each line's first character
    pugi::xml_document m_doc;
};

// The leaf of a path (after the last \ or /).
std::wstring LeafName(const std::wstring& path);
// The folder part of a path with its trailing \ or /, so a name may follow it directly;
// empty when the path has no folder part.
std::wstring FolderOf(const std::wstring& path);
// Reads a whole file as bytes; false when it is missing, unreadable or larger than maxBytes.
[[nodiscard]] bool ReadFileBytes(const std::wstring& path, size_t maxBytes, std::vector<char>& bytes, std::wstring& error);

} // namespace FormEngine
