/*
 * Keeps owned copies of delegates and calls them in the order they were added, stopping at the
 * first that answers false. The storage is made on the first +=, and a source without it answers
 * true when called. Removal during a call leaves a null in the slot, which keeps the indexes of
 * the running loop valid; when the outermost call ends, the nulls are dropped and the removed
 * delegates freed.
 */
#include <DuiLib/CDelegate.h>
#include <algorithm>
#include <vector>

namespace DuiLib {

struct CEventSource::Delegates {
    std::vector<CDelegateBase*> list;          // owned; null marks one removed while running
    std::vector<CDelegateBase*> pendingDelete; // removed while running, freed afterwards
    int nRunning = 0;

    void Compact()
    {
        for (CDelegateBase* d : pendingDelete) delete d;
        pendingDelete.clear();
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
};

CDelegateBase::~CDelegateBase() = default;

CEventSource::CEventSource() = default;

CEventSource::~CEventSource()
{
    if (!m_pDelegates) return;
    for (CDelegateBase* d : m_pDelegates->list) delete d;
    for (CDelegateBase* d : m_pDelegates->pendingDelete) delete d;
}

CEventSource::operator bool() const
{
    return GetCount() > 0;
}

int CEventSource::GetCount() const
{
    if (!m_pDelegates) return 0;
    const auto& list = m_pDelegates->list;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](CDelegateBase* d) { return d != nullptr; }));
}

void CEventSource::operator+=(const CDelegateBase& d)
{
    if (!m_pDelegates) m_pDelegates = std::make_unique<Delegates>();
    m_pDelegates->list.push_back(d.Copy());
}

void CEventSource::operator+=(FnType pFn)
{
    *this += CDelegateStatic(pFn);
}

void CEventSource::operator-=(const CDelegateBase& d)
{
    if (!m_pDelegates) return;
    for (CDelegateBase*& slot : m_pDelegates->list) {
        if (slot && slot->Equals(d)) {
            // A running delegate may remove itself: free it only once nothing runs.
            if (m_pDelegates->nRunning > 0) {
                m_pDelegates->pendingDelete.push_back(slot);
            } else {
                delete slot;
            }
            slot = nullptr;
            // One match per call: a delegate added twice needs two removals.
            break;
        }
    }
    if (m_pDelegates->nRunning == 0) m_pDelegates->Compact();
}

void CEventSource::operator-=(FnType pFn)
{
    *this -= CDelegateStatic(pFn);
}

bool CEventSource::operator()(void* param)
{
    if (!m_pDelegates) return true;
    // A count, not a flag, because a delegate may fire the same source again: the inner call then
    // ends with nRunning going from 2 to 1 and must leave the list alone for the outer loop.
    struct Running {
        Delegates& delegates;
        explicit Running(Delegates& d) : delegates(d) { ++delegates.nRunning; }
        ~Running() { if (--delegates.nRunning == 0) delegates.Compact(); } // also when a delegate throws
    } running(*m_pDelegates);
    // Index loop: delegates added while running are appended and run too.
    const auto& list = m_pDelegates->list;
    for (size_t i = 0; i < list.size(); ++i) {
        CDelegateBase* d = list[i];
        if (d && !(*d)(param)) return false;
    }
    return true;
}

} // namespace DuiLib
