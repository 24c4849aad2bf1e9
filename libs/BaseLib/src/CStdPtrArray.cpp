/*
 * Keeps untyped pointers in one malloc block and never frees what they point to. Add passes
 * through InsertAt, the one place where the block grows, and a call that returns false leaves the
 * contents as they were. There is no locking.
 */
#include "BaseLib/CStdPtrArray.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace BaseLib {

namespace {

// Keeps the doubled count within an int and the byte count within a 32-bit size_t.
constexpr int kMaxElements = INT_MAX / 8;

} // namespace

CStdPtrArray::CStdPtrArray(int initialSize) : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0)
{
    if (initialSize > 0 && initialSize <= kMaxElements) {
        m_ppVoid = static_cast<void**>(std::malloc(static_cast<size_t>(initialSize) * sizeof(void*)));
        // If the allocation fails the array is simply empty and grows on the first insert.
        if (m_ppVoid) m_nAllocated = initialSize;
    }
}

CStdPtrArray::~CStdPtrArray()
{
    std::free(m_ppVoid);
}

void* CStdPtrArray::GetAt(int index) const
{
    return index >= 0 && index < m_nCount ? m_ppVoid[index] : nullptr;
}

bool CStdPtrArray::Add(void* p)
{
    return InsertAt(m_nCount, p);
}

bool CStdPtrArray::InsertAt(int index, void* p)
{
    if (index < 0 || index > m_nCount) return false;
    if (m_nCount == m_nAllocated) {
        if (m_nAllocated >= kMaxElements) return false;
        // Capacity runs 8, 16, 32 and so on; an array created for 3 goes to 8 with its fourth
        // element.
        int grown = m_nAllocated < 8 ? 8 : (m_nAllocated > kMaxElements / 2 ? kMaxElements : m_nAllocated * 2);
        void* q = std::realloc(m_ppVoid, static_cast<size_t>(grown) * sizeof(void*));
        // A failed realloc leaves the old block valid and still owned.
        if (!q) return false;
        m_ppVoid = static_cast<void**>(q);
        m_nAllocated = grown;
    }
    std::memmove(m_ppVoid + index + 1, m_ppVoid + index, static_cast<size_t>(m_nCount - index) * sizeof(void*));
    m_ppVoid[index] = p;
    ++m_nCount;
    return true;
}

bool CStdPtrArray::SetAt(int index, void* p)
{
    if (index < 0 || index >= m_nCount) return false;
    m_ppVoid[index] = p;
    return true;
}

// Later elements move down by one, so a loop that removes must not step past the index. The block
// keeps its size.
bool CStdPtrArray::Remove(int index)
{
    if (index < 0 || index >= m_nCount) return false;
    std::memmove(m_ppVoid + index, m_ppVoid + index + 1, static_cast<size_t>(m_nCount - index - 1) * sizeof(void*));
    --m_nCount;
    return true;
}

int CStdPtrArray::Find(void* p) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_ppVoid[i] == p) return i;
    }
    return -1;
}

void CStdPtrArray::Empty()
{
    std::free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

} // namespace BaseLib
