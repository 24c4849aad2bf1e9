#pragma once
#include "BaseLib/CStdPtrArray.h"

namespace BaseLib {

// A list of element pointers (24 bytes: table, array, ownership flag). An owning list
// deletes its non-null elements when emptied or destroyed; the channel service adds
// elements it allocated, which is safe because every module shares one CRT heap.
template <typename T>
class CList {
public:
    explicit CList(bool bOwner = true) : m_bOwner(bOwner) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    virtual ~CList() { Empty(); }

    int GetSize() const { return m_array.GetSize(); }
    bool IsEmpty() const { return m_array.IsEmpty(); }
    T* GetAt(int index) const { return static_cast<T*>(m_array.GetAt(index)); }
    T* operator[](int index) const { return GetAt(index); }
    bool Add(T* p) { return m_array.Add(p); }
    bool InsertAt(int index, T* p) { return m_array.InsertAt(index, p); }
    int Find(T* p) const { return m_array.Find(p); }
    // Takes the element out without deleting it.
    T* Detach(int index)
    {
        T* p = GetAt(index);
        m_array.Remove(index);
        return p;
    }
    bool Delete(int index)
    {
        T* p = GetAt(index);
        if (!m_array.Remove(index)) return false;
        if (m_bOwner) delete p;
        return true;
    }
    void Empty()
    {
        if (m_bOwner) {
            for (int i = 0; i < m_array.GetSize(); ++i) delete GetAt(i);
        }
        m_array.Empty();
    }
    bool IsOwner() const { return m_bOwner; }
    void SetOwner(bool bOwner) { m_bOwner = bOwner; }

private:
    CStdPtrArray m_array;
    bool m_bOwner;
};

static_assert(sizeof(CList<int>) == 24, "CList is part of the record layouts");

} // namespace BaseLib
