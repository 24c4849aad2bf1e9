#include <DuiLib/CDelegate.h>
#include <algorithm>

namespace DuiLib {

CDelegateBase::~CDelegateBase() = default;

CEventSource::CEventSource() = default;

CEventSource::~CEventSource()
{
    for (CDelegateBase* d : m_aDelegates) delete d;
}

CEventSource::operator bool() const
{
    return GetCount() > 0;
}

int CEventSource::GetCount() const
{
    return static_cast<int>(std::count_if(m_aDelegates.begin(), m_aDelegates.end(), [](CDelegateBase* d) { return d != nullptr; }));
}

void CEventSource::operator+=(const CDelegateBase& d)
{
    m_aDelegates.push_back(d.Copy());
}

void CEventSource::operator+=(FnType pFn)
{
    *this += CDelegateStatic(pFn);
}

void CEventSource::operator-=(const CDelegateBase& d)
{
    for (CDelegateBase*& slot : m_aDelegates) {
        if (slot && slot->Equals(d)) {
            // A running delegate may remove itself: free it only once nothing runs.
            if (m_nRunning > 0) {
                m_aPendingDelete.push_back(slot);
            } else {
                delete slot;
            }
            slot = nullptr;
            break;
        }
    }
    if (m_nRunning == 0) Compact();
}

void CEventSource::operator-=(FnType pFn)
{
    *this -= CDelegateStatic(pFn);
}

bool CEventSource::operator()(void* param)
{
    struct Running {
        CEventSource& source;
        explicit Running(CEventSource& s) : source(s) { ++source.m_nRunning; }
        ~Running() { if (--source.m_nRunning == 0) source.Compact(); } // also when a delegate throws
    } running(*this);
    // Index loop: delegates added while running are appended and run too.
    for (size_t i = 0; i < m_aDelegates.size(); ++i) {
        CDelegateBase* d = m_aDelegates[i];
        if (d && !(*d)(param)) return false;
    }
    return true;
}

void CEventSource::Compact()
{
    for (CDelegateBase* d : m_aPendingDelete) delete d;
    m_aPendingDelete.clear();
    m_aDelegates.erase(std::remove(m_aDelegates.begin(), m_aDelegates.end(), nullptr), m_aDelegates.end());
}

} // namespace DuiLib
