/*
 * Keeps owned entries in a vector, in the order they were added, and walks them with one cursor
 * shared by all callers. Operations that touch the entries or the cursor hold the TLocker policy
 * through a Guard for the length of the call. A returned pointer is borrowed: it is used after the
 * lock is given up, and it dangles once Remove or Clear has deleted its entry.
 */
#pragma once
#include "reader/IList.h"
#include <memory>
#include <vector>

namespace base {

template <typename T, typename TLocker>
class IListImpl : public IList<T> {
public:
    IListImpl() = default;
    IListImpl(const IListImpl&) = delete;
    IListImpl& operator=(const IListImpl&) = delete;
    ~IListImpl() override { Clear(); }

    T* GetAt(int index) const override
    {
        Guard guard(m_locker);
        return index >= 0 && index < Count() ? m_entries[index].get() : nullptr;
    }
    int GetCount() const override
    {
        Guard guard(m_locker);
        return Count();
    }
    int GetUserValue() const override { return m_nUserValue; }
    T* First() override
    {
        Guard guard(m_locker);
        if (m_entries.empty()) return nullptr;
        // A Next that follows returns this same first entry again, because only Next moves the
        // cursor.
        m_nCursor = 0;
        return m_entries.front().get();
    }
    T* Next() override
    {
        Guard guard(m_locker);
        if (m_nCursor >= Count()) return nullptr;
        return m_entries[m_nCursor++].get();
    }
    void ResetCursor() override
    {
        Guard guard(m_locker);
        m_nCursor = 0;
    }
    void Clear() override
    {
        Guard guard(m_locker);
        m_entries.clear();
        m_nCursor = 0;
    }
    int Remove(T* entry) override
    {
        Guard guard(m_locker);
        for (int i = 0; i < Count(); ++i) {
            if (m_entries[i].get() != entry) continue;
            if (m_nCursor != 0 && m_nCursor >= i) --m_nCursor;
            m_entries.erase(m_entries.begin() + i);
            break;
        }
        return Count();
    }
    void Release() override { delete this; }

    // Takes ownership of entry and appends it.
    void Add(std::unique_ptr<T> entry)
    {
        Guard guard(m_locker);
        m_entries.push_back(std::move(entry));
    }

private:
    class Guard {
    public:
        explicit Guard(TLocker& locker) : m_locker(locker) { m_locker.Lock(); }
        ~Guard() { m_locker.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    private:
        TLocker& m_locker;
    };

    // Takes no lock itself: the callers already hold the Guard, and a TLocker that cannot be
    // entered twice would block here.
    int Count() const { return static_cast<int>(m_entries.size()); }

    std::vector<std::unique_ptr<T>> m_entries;
    int m_nCursor = 0;
    int m_nUserValue = 0;
    // Mutable so that the const methods GetAt and GetCount can lock as well.
    mutable TLocker m_locker;
};

} // namespace base
