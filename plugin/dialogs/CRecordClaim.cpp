/*
 * Keeps one shared set of the record addresses in use; a claim adds its batch in Take and removes
 * the same addresses in Release or on destruction.
 */
#include "dialogs/CRecordClaim.h"

#include <algorithm>
#include <set>

namespace {

std::set<const void*>& BusyRecords()
{
    static std::set<const void*> s_busy;
    return s_busy;
}

} // namespace

CRecordClaim::~CRecordClaim()
{
    Release();
}

bool CRecordClaim::Take(const std::vector<const void*>& records)
{
    // Released before the check, or a claim would find its own records busy.
    Release();
    std::vector<const void*> wanted;
    for (const void* record : records) {
        if (!record) continue;
        if (IsBusy(record)) return false;
        // A batch may list one record twice; that is still one transfer.
        if (std::find(wanted.begin(), wanted.end(), record) == wanted.end()) wanted.push_back(record);
    }
    // The shared set is changed only after the whole batch has passed, so a refusal has nothing to
    // undo.
    std::set<const void*>& busy = BusyRecords();
    busy.insert(wanted.begin(), wanted.end());
    m_lstHeld = std::move(wanted);
    return true;
}

void CRecordClaim::Release()
{
    std::set<const void*>& busy = BusyRecords();
    for (const void* record : m_lstHeld) busy.erase(record);
    m_lstHeld.clear();
}

bool CRecordClaim::IsBusy(const void* record)
{
    return record && BusyRecords().count(record) != 0;
}
