/*
 * Keeps one module-wide table from activity identifier to reader, in which FindEntry does every
 * lookup by exact, case-sensitive comparison.
 */
#include "reader/DllModule.h"
#include <cwchar>
#include <memory>

namespace {
DllModule g_module;
}

DllModule& DllModule::Instance()
{
    return g_module;
}

bool DllModule::IsValidId(const wchar_t* id)
{
    // Counting stops one past the limit, which is enough to recognise an identifier that is too
    // long.
    return id && *id && wcsnlen(id, kMaxIdLength + 1) <= static_cast<size_t>(kMaxIdLength);
}

DllModule::_tgElement* DllModule::FindEntry(const wchar_t* id)
{
    if (!IsValidId(id)) return nullptr;
    m_lstReaders.First();
    while (_tgElement* entry = m_lstReaders.Next()) {
        if (wcscmp(entry->m_szId, id) == 0) return entry;
    }
    return nullptr;
}

CQuillbox* DllModule::FindReader(const wchar_t* id)
{
    _tgElement* entry = FindEntry(id);
    return entry ? entry->m_pReader : nullptr;
}

void DllModule::AddReader(const wchar_t* id, CQuillbox* reader)
{
    // A duplicate is ignored: the first reader keeps the identifier.
    if (!IsValidId(id) || FindEntry(id)) return;
    auto entry = std::make_unique<_tgElement>();
    wcsncpy(entry->m_szId, id, kMaxIdLength);
    // wcsncpy writes no terminator when the identifier fills all kMaxIdLength characters.
    entry->m_szId[kMaxIdLength] = L'\0';
    entry->m_pReader = reader;
    m_lstReaders.Add(std::move(entry));
}

void DllModule::RemoveReader(const wchar_t* id)
{
    if (_tgElement* entry = FindEntry(id)) m_lstReaders.Remove(entry);
}

void DllModule::RemoveReaderEntry(const wchar_t* id, const CQuillbox* reader)
{
    _tgElement* entry = FindEntry(id);
    // The owner check keeps one reader from removing another's entry.
    if (entry && entry->m_pReader == reader) m_lstReaders.Remove(entry);
}
