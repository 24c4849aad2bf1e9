#pragma once
#include "BaseLib/BaseLibApi.h"

namespace BaseLib {

// A growable array of untyped pointers (16 bytes, virtual table first); the storage of
// every CList and part of the record layouts shared with the channel service.
class BASELIB_API CStdPtrArray {
public:
    explicit CStdPtrArray(int initialSize = 0);
    CStdPtrArray(const CStdPtrArray&) = delete;
    CStdPtrArray& operator=(const CStdPtrArray&) = delete;
    virtual ~CStdPtrArray();

    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    void* GetAt(int index) const;   // null outside the range
    void* operator[](int index) const { return GetAt(index); }
    bool Add(void* p);
    bool InsertAt(int index, void* p);
    bool SetAt(int index, void* p);
    bool Remove(int index);
    int Find(void* p) const;        // -1 when absent
    void Empty();

private:
    void** m_ppVoid;
    int m_nCount;
    int m_nAllocated;
};

static_assert(sizeof(CStdPtrArray) == 16, "CStdPtrArray is part of the record layouts");

} // namespace BaseLib
