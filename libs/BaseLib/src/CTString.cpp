/*
 * Holds a wide text with its length, in the inline buffer up to 59 characters and in a malloc
 * block beyond that. Copies end in Assign and the += operators in Append; both get their room from
 * TryReserve and accept a text that points into the string itself. FormatV and Replace build their
 * result in a second string and then move it in. When memory runs out, Assign and Append silently
 * keep the old text. m_pData is never null and the text always ends in a NUL.
 */
#include "BaseLib/CTString.h"

#include <windows.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <utility>

namespace BaseLib {

namespace {

// Low enough that doubling a capacity or adding a few lengths stays within an int.
constexpr int kMaxCapacity = INT_MAX / 4;

// Length of text, reading at most limit characters (limit < 0: no limit).
int BoundedLength(const wchar_t* text, int limit)
{
    if (!text) return 0;
    if (limit < 0) {
        size_t n = wcslen(text);
        return n > static_cast<size_t>(kMaxCapacity) ? kMaxCapacity : static_cast<int>(n);
    }
    // A length is only an upper limit: "ab" with limit 5 gives 2. Text without a NUL is never read
    // past the limit.
    return static_cast<int>(wcsnlen(text, static_cast<size_t>(limit)));
}

} // namespace

// Capacities leave out the NUL, so 60 inline places hold 59 characters.
CTString::CTString() : m_pData(m_szInline), m_nLength(0), m_nCapacity(kInline - 1)
{
    m_szInline[0] = L'\0';
}

CTString::CTString(const wchar_t* text) : CTString()
{
    Assign(text, -1);
}

CTString::CTString(const wchar_t* text, int length) : CTString()
{
    Assign(text, length);
}

CTString::CTString(const CTString& other) : CTString()
{
    Assign(other.m_pData, other.m_nLength);
}

CTString::CTString(CTString&& other) noexcept : CTString()
{
    *this = std::move(other);
}

CTString::~CTString()
{
    if (m_pData != m_szInline) std::free(m_pData);
}

// Compares addresses as integers, since ordering pointers into unrelated blocks is not defined.
// The whole buffer counts, not just the part in use.
bool CTString::Aliases(const wchar_t* text) const
{
    auto p = reinterpret_cast<uintptr_t>(text);
    auto begin = reinterpret_cast<uintptr_t>(m_pData);
    return p >= begin && p <= begin + static_cast<uintptr_t>(m_nCapacity) * sizeof(wchar_t);
}

// Limits the length to what is left of the text: with 5 characters, a pointer to the fourth and
// length -1 give 2. A pointer past the end gives 0.
int CTString::AliasedLength(const wchar_t* text, int length) const
{
    int available = static_cast<int>(m_pData + m_nLength - text);
    if (available < 0) available = 0;
    return BoundedLength(text, length < 0 || length > available ? available : length);
}

void CTString::Reserve(int capacity)
{
    (void)TryReserve(capacity);
}

bool CTString::TryReserve(int capacity)
{
    if (capacity <= m_nCapacity) return true;
    if (capacity > kMaxCapacity) return false;
    // Doubling keeps repeated appends cheap: from 59, a request for 60 gives 118, while one for
    // 200 gives exactly 200.
    int grown = m_nCapacity < kMaxCapacity / 2 ? m_nCapacity * 2 : kMaxCapacity;
    int newCapacity = capacity > grown ? capacity : grown;
    auto* p = static_cast<wchar_t*>(std::malloc((static_cast<size_t>(newCapacity) + 1) * sizeof(wchar_t)));
    if (!p) return false;
    std::memcpy(p, m_pData, (static_cast<size_t>(m_nLength) + 1) * sizeof(wchar_t));
    // The old block goes only after its text and NUL are copied, so a failed allocation above
    // changes nothing.
    if (m_pData != m_szInline) std::free(m_pData);
    m_pData = p;
    m_nCapacity = newCapacity;
    return true;
}

void CTString::Assign(const wchar_t* text, int length)
{
    if (Aliases(text)) {
        // A piece of our own text: it only ever shrinks, so move it down in place.
        int n = AliasedLength(text, length);
        std::memmove(m_pData, text, static_cast<size_t>(n) * sizeof(wchar_t));
        m_nLength = n;
        m_pData[n] = L'\0';
        return;
    }
    int n = BoundedLength(text, length);
    if (!TryReserve(n)) return;
    // A null text has length 0 and must not reach memcpy.
    if (n > 0) std::memcpy(m_pData, text, static_cast<size_t>(n) * sizeof(wchar_t));
    m_nLength = n;
    m_pData[n] = L'\0';
}

void CTString::Append(const wchar_t* text, int length)
{
    if (Aliases(text)) {
        // Growing would free the text being appended; append from a copy.
        CTString copy(text, AliasedLength(text, length));
        // The copy has its own buffer, so this second call takes the path below and the recursion
        // ends.
        Append(copy.m_pData, copy.m_nLength);
        return;
    }
    int n = BoundedLength(text, length);
    if (n == 0) return;
    // Subtracting avoids an overflow in the sum. The text is appended whole or not at all.
    if (n > kMaxCapacity - m_nLength || !TryReserve(m_nLength + n)) return;
    std::memcpy(m_pData + m_nLength, text, static_cast<size_t>(n) * sizeof(wchar_t));
    m_nLength += n;
    m_pData[m_nLength] = L'\0';
}

CTString& CTString::operator=(const wchar_t* text)
{
    Assign(text, -1);
    return *this;
}

CTString& CTString::operator=(const CTString& other)
{
    if (this != &other) Assign(other.m_pData, other.m_nLength);
    return *this;
}

CTString& CTString::operator=(CTString&& other) noexcept
{
    if (this == &other) return *this;
    // An inline text is part of the other object and cannot be taken over, so it is copied. It
    // fits any capacity, so nothing is allocated; a heap block just changes owner. Either way the
    // other string ends up empty and usable.
    if (other.m_pData == other.m_szInline) {
        Assign(other.m_pData, other.m_nLength);
    } else {
        if (m_pData != m_szInline) std::free(m_pData);
        m_pData = other.m_pData;
        m_nLength = other.m_nLength;
        m_nCapacity = other.m_nCapacity;
        other.m_pData = other.m_szInline;
        other.m_nCapacity = kInline - 1;
    }
    other.m_nLength = 0;
    other.m_pData[0] = L'\0';
    return *this;
}

CTString& CTString::operator+=(const wchar_t* text)
{
    Append(text, -1);
    return *this;
}

CTString& CTString::operator+=(const CTString& other)
{
    Append(other.m_pData, other.m_nLength);
    return *this;
}

CTString& CTString::operator+=(wchar_t ch)
{
    if (ch == L'\0') return *this;
    wchar_t text[2] = {ch, L'\0'};
    Append(text, 1);
    return *this;
}

void CTString::Empty()
{
    m_nLength = 0;
    m_pData[0] = L'\0';
}

wchar_t CTString::GetAt(int index) const
{
    return index >= 0 && index < m_nLength ? m_pData[index] : L'\0';
}

void CTString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CTString::FormatV(const wchar_t* format, va_list args)
{
    if (!format) {
        Empty();
        return;
    }
    // The arguments may point into this string, so the result is built in a new one.
    // _vscwprintf and _vsnwprintf are msvcrt's: %s takes a wide text here.
    va_list counting;
    // Counting uses up an argument list, so it runs on a copy and args stays fresh for the real
    // formatting.
    va_copy(counting, args);
    int needed = _vscwprintf(format, counting);
    va_end(counting);
    CTString result;
    // Unlike Assign, a failure here empties the string instead of keeping the old text.
    if (needed < 0 || !result.TryReserve(needed)) {
        Empty();
        return;
    }
    int written = _vsnwprintf(result.m_pData, static_cast<size_t>(needed) + 1, format, args);
    result.m_nLength = written < 0 ? 0 : (written > needed ? needed : written);
    result.m_pData[result.m_nLength] = L'\0';
    *this = std::move(result);
}

int CTString::Compare(const wchar_t* text) const
{
    // A null text compares like an empty one.
    return wcscmp(m_pData, text ? text : L"");
}

int CTString::CompareNoCase(const wchar_t* text) const
{
    return _wcsicmp(m_pData, text ? text : L"");
}

int CTString::Find(wchar_t ch, int start) const
{
    // wcschr would find the terminator when asked for a NUL, so that is refused.
    if (start < 0 || start >= m_nLength || ch == L'\0') return -1;
    const wchar_t* p = wcschr(m_pData + start, ch);
    return p ? static_cast<int>(p - m_pData) : -1;
}

int CTString::Find(const wchar_t* text, int start) const
{
    if (!text || !*text || start < 0 || start > m_nLength) return -1;
    const wchar_t* p = wcsstr(m_pData + start, text);
    return p ? static_cast<int>(p - m_pData) : -1;
}

int CTString::ReverseFind(wchar_t ch) const
{
    if (ch == L'\0') return -1;
    const wchar_t* p = wcsrchr(m_pData, ch);
    return p ? static_cast<int>(p - m_pData) : -1;
}

CTString CTString::Left(int count) const
{
    // Mid reads a negative count as "the rest", so counts of zero or less must be stopped here.
    return count > 0 ? Mid(0, count) : CTString();
}

// A negative start becomes 0 without shortening count: on "folder.txt", Mid(-2, 3) gives "fol" and
// Mid(7) gives "txt".
CTString CTString::Mid(int start, int count) const
{
    if (start < 0) start = 0;
    if (start >= m_nLength) return CTString();
    int available = m_nLength - start;
    if (count < 0 || count > available) count = available;
    return CTString(m_pData + start, count);
}

CTString CTString::Right(int count) const
{
    if (count <= 0) return CTString();
    if (count > m_nLength) count = m_nLength;
    return CTString(m_pData + m_nLength - count, count);
}

// Searches the original from left to right and never looks inside inserted text: replacing "aa" by
// "b" in "aaa" gives "ba" and returns 1. A null to deletes the matches. Both texts may point into
// this string, as it stays unchanged until the final move.
int CTString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (!from || !*from) return 0;
    int fromLength = BoundedLength(from, -1);
    int toLength = BoundedLength(to, -1);
    CTString result;
    int replaced = 0;
    int pos = 0;
    for (int hit = Find(from, 0); hit >= 0; hit = Find(from, pos)) {
        result.Append(m_pData + pos, hit - pos);
        result.Append(to, toLength);
        pos = hit + fromLength;
        ++replaced;
    }
    if (replaced == 0) return 0;
    result.Append(m_pData + pos, m_nLength - pos);
    *this = std::move(result);
    return replaced;
}

int CTString::Remove(wchar_t ch)
{
    int kept = 0;
    for (int i = 0; i < m_nLength; ++i) {
        // kept never runs ahead of i, so the text can be packed in place: removing '-' from
        // "a-b-c" leaves "abc" and returns 2.
        if (m_pData[i] != ch) m_pData[kept++] = m_pData[i];
    }
    int removed = m_nLength - kept;
    m_nLength = kept;
    m_pData[kept] = L'\0';
    return removed;
}

void CTString::TrimLeft()
{
    int skip = 0;
    while (skip < m_nLength && iswspace(m_pData[skip])) ++skip;
    // The source lies in our own buffer, so Assign moves it down without allocating.
    if (skip > 0) Assign(m_pData + skip, m_nLength - skip);
}

void CTString::TrimRight()
{
    while (m_nLength > 0 && iswspace(m_pData[m_nLength - 1])) --m_nLength;
    // The loop only shortens the length; this ends the text there.
    m_pData[m_nLength] = L'\0';
}

void CTString::MakeUpper()
{
    if (m_nLength > 0) CharUpperBuffW(m_pData, static_cast<DWORD>(m_nLength));
}

void CTString::MakeLower()
{
    if (m_nLength > 0) CharLowerBuffW(m_pData, static_cast<DWORD>(m_nLength));
}

CTString CTString::FromUtf8(const char* text, int length)
{
    CTString result;
    if (!text) return result;
    if (length < 0) {
        size_t n = strlen(text);
        length = n > static_cast<size_t>(kMaxCapacity) ? kMaxCapacity : static_cast<int>(n);
    }
    if (length == 0) return result;
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    // Given an explicit length, the conversion neither counts nor writes a NUL, so it is added
    // below. On failure the result is empty.
    if (needed <= 0 || !result.TryReserve(needed)) return result;
    int written = MultiByteToWideChar(CP_UTF8, 0, text, length, result.m_pData, needed);
    result.m_nLength = written > 0 ? written : 0;
    result.m_pData[result.m_nLength] = L'\0';
    return result;
}

int CTString::ToUtf8(char* buffer, int size) const
{
    // The conversion call rejects a length of 0, so an empty text is handled apart and needs just
    // its NUL. One character that takes two bytes gives needed 2 and a result of 3.
    int needed = m_nLength == 0 ? 0
        : WideCharToMultiByte(CP_UTF8, 0, m_pData, m_nLength, nullptr, 0, nullptr, nullptr);
    if (needed < 0 || (m_nLength > 0 && needed == 0)) return 0;
    if (!buffer) return needed + 1;
    // needed leaves out the NUL, so size must be at least needed + 1.
    if (size <= needed) {
        if (size > 0) buffer[0] = '\0';
        return 0;
    }
    if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, m_pData, m_nLength, buffer, needed, nullptr, nullptr);
    buffer[needed] = '\0';
    return needed + 1;
}

} // namespace BaseLib
