#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace FormEngine {

// The values of one field: one outside groups, one per line of its group. The first is kept
// inline, so a form of plain fields does not allocate a list for each of its fields.
template <class T>
class CRowValues {
public:
    size_t size() const { return m_nSize; }
    T& operator[](size_t row) { return row == 0 ? m_first : m_rest[row - 1]; }
    const T& operator[](size_t row) const { return row == 0 ? m_first : m_rest[row - 1]; }

    void assign(size_t count, const T& value)
    {
        m_first = count > 0 ? value : T();
        m_rest.assign(count > 0 ? count - 1 : 0, value);
        m_nSize = count;
    }
    void push_back(const T& value)
    {
        if (m_nSize == 0) m_first = value;
        else m_rest.push_back(value);
        ++m_nSize;
    }
    void erase(size_t row)
    {
        if (row >= m_nSize) return;
        if (row == 0 && m_rest.empty()) {
            m_first = T();
        } else if (row == 0) {
            m_first = std::move(m_rest.front());
            m_rest.erase(m_rest.begin());
        } else {
            m_rest.erase(m_rest.begin() + static_cast<std::ptrdiff_t>(row - 1));
        }
        --m_nSize;
    }
    std::vector<T> ToVector() const
    {
        std::vector<T> all;
        all.reserve(m_nSize);
        for (size_t r = 0; r < m_nSize; ++r) all.push_back((*this)[r]);
        return all;
    }

private:
    T m_first{};
    std::vector<T> m_rest;
    size_t m_nSize = 0;
};

} // namespace FormEngine
