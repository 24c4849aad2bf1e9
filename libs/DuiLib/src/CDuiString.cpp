/*
 * A wide string that holds a single pointer to its characters, with length and capacity in a
 * header just in front of them in the same heap block. A null pointer is an empty string and needs
 * no block. Growth goes through Reserve, adding text through AppendChars and replacing it through
 * Assign; these keep the stored length and the terminator in step, and the operators and editing
 * methods build on them. Text that overlaps the string's own block is handled in AppendChars and
 * Assign.
 */
#include <DuiLib/CDuiString.h>
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>

namespace DuiLib {

namespace {

// What lies in front of a string's characters in its heap block.
struct Header {
    int nLength;
    int nCapacity; // characters that fit, without the terminator
};

// pstr must be the exact, non-null pointer that Allocate gave, since the header is found by
// stepping back from it.
Header* HeaderOf(LPTSTR pstr)
{
    return reinterpret_cast<Header*>(pstr) - 1;
}

const Header* HeaderOf(LPCTSTR pstr)
{
    return reinterpret_cast<const Header*>(pstr) - 1;
}

LPTSTR Allocate(int nCapacity)
{
    // One extra character is for the terminator: with two-byte characters a capacity of 5 takes 8
    // + 6 * 2 = 20 bytes.
    void* block = std::malloc(sizeof(Header) + (static_cast<size_t>(nCapacity) + 1) * sizeof(TCHAR));
    if (!block) throw std::bad_alloc();
    auto* header = static_cast<Header*>(block);
    header->nLength = 0;
    header->nCapacity = nCapacity;
    LPTSTR pstr = reinterpret_cast<LPTSTR>(header + 1);
    pstr[0] = L'\0';
    return pstr;
}

void Release(LPTSTR pstr)
{
    if (pstr) std::free(HeaderOf(pstr));
}

int LengthOf(LPCTSTR pstr)
{
    return pstr ? HeaderOf(pstr)->nLength : 0;
}

} // namespace

CDuiString::CDuiString() = default;

CDuiString::CDuiString(LPCTSTR lpsz, int nLen)
{
    Assign(lpsz, nLen);
}

CDuiString::CDuiString(TCHAR ch)
{
    AppendChars(&ch, 1);
}

CDuiString::CDuiString(const CDuiString& src)
{
    AppendChars(src.m_pstr, LengthOf(src.m_pstr));
}

CDuiString::CDuiString(CDuiString&& src) noexcept : m_pstr(src.m_pstr)
{
    // The source is left as a valid empty string, and its destructor frees nothing.
    src.m_pstr = nullptr;
}

CDuiString::~CDuiString()
{
    Release(m_pstr);
}

CDuiString& CDuiString::operator=(const CDuiString& src)
{
    if (this != &src) Assign(src.m_pstr, LengthOf(src.m_pstr));
    return *this;
}

CDuiString& CDuiString::operator=(CDuiString&& src) noexcept
{
    // Without this test a self-move would free the text it is meant to keep.
    if (this != &src) {
        Release(m_pstr);
        m_pstr = src.m_pstr;
        src.m_pstr = nullptr;
    }
    return *this;
}

CDuiString& CDuiString::operator=(LPCTSTR lpStr)
{
    Assign(lpStr);
    return *this;
}

CDuiString& CDuiString::operator=(TCHAR ch)
{
    // Keeps the block for reuse, where Empty would free it.
    SetLength(0);
    AppendChars(&ch, 1);
    return *this;
}

// Makes room for nLength characters and keeps the first nKeep, which must not exceed the present
// length. When it has to allocate, it leaves the length at nKeep, and pointers into the old text
// become invalid. Asking for 11 with a full block of length 10 gives max(11, 10 + 5) = 15.
void CDuiString::Reserve(int nLength, int nKeep)
{
    if (m_pstr && HeaderOf(m_pstr)->nCapacity >= nLength) return;
    // Appending grows by half again, so a string built piece by piece is copied a few times only.
    const int nCapacity = std::max(nLength, m_pstr ? LengthOf(m_pstr) + LengthOf(m_pstr) / 2 : 0);
    // Allocated before the old block is touched, so if this throws the string is unchanged.
    LPTSTR pstr = Allocate(nCapacity);
    if (nKeep > 0) wmemcpy(pstr, m_pstr, static_cast<size_t>(nKeep));
    pstr[nKeep] = L'\0';
    HeaderOf(pstr)->nLength = nKeep;
    Release(m_pstr);
    m_pstr = pstr;
}

void CDuiString::SetLength(int nLength)
{
    // Does not allocate: nLength must fit the capacity already there, or the terminator lands
    // outside the block.
    if (!m_pstr) return;
    HeaderOf(m_pstr)->nLength = nLength;
    m_pstr[nLength] = L'\0';
}

void CDuiString::AppendChars(LPCTSTR pstr, int nLength)
{
    if (!pstr || nLength <= 0) return;
    const int nOld = LengthOf(m_pstr);
    // Appending "abc" to itself takes this path: the copy has its own block, so the nested call
    // goes straight on and ends with length 6.
    if (m_pstr && pstr >= m_pstr && pstr <= m_pstr + nOld) {
        // The text to append is part of this string, which may move: copy it first.
        CDuiString copy(pstr, nLength);
        AppendChars(copy.m_pstr, nLength);
        return;
    }
    Reserve(nOld + nLength, nOld);
    wmemcpy(m_pstr + nOld, pstr, static_cast<size_t>(nLength));
    SetLength(nOld + nLength);
}

// Never null, so the result can go straight to functions that expect a string.
LPCTSTR CDuiString::GetData() const { return m_pstr ? m_pstr : L""; }
CDuiString::operator LPCTSTR() const { return GetData(); }
int CDuiString::GetLength() const { return LengthOf(m_pstr); }
bool CDuiString::IsEmpty() const { return LengthOf(m_pstr) == 0; }

void CDuiString::Empty()
{
    Release(m_pstr);
    m_pstr = nullptr;
}

TCHAR CDuiString::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLength() ? m_pstr[nIndex] : L'\0';
}

TCHAR CDuiString::operator[](int nIndex) const { return GetAt(nIndex); }

void CDuiString::SetAt(int nIndex, TCHAR ch)
{
    // Out of range is ignored. Writing a zero character does not shorten the stored length.
    if (nIndex >= 0 && nIndex < GetLength()) m_pstr[nIndex] = ch;
}

void CDuiString::Append(LPCTSTR pstr)
{
    if (pstr) AppendChars(pstr, static_cast<int>(wcslen(pstr)));
}

void CDuiString::Assign(LPCTSTR pstr, int nLength)
{
    // A negative nLength means up to the terminator; otherwise it is an upper limit. "abcdef" with
    // 3 gives "abc", and "ab" with 5 gives "ab".
    const int n = !pstr ? 0 : nLength < 0 ? static_cast<int>(wcslen(pstr)) : static_cast<int>(wcsnlen(pstr, static_cast<size_t>(nLength)));
    if (n == 0) {
        Empty();
        return;
    }
    if (m_pstr && pstr >= m_pstr && pstr <= m_pstr + GetLength()) {
        // Part of this string: wmemmove within the block keeps it valid.
        wmemmove(m_pstr, pstr, static_cast<size_t>(n));
        SetLength(n);
        return;
    }
    // An exact fit: a control's texts are set once and rarely grow.
    if (!m_pstr || HeaderOf(m_pstr)->nCapacity < n) {
        Release(m_pstr);
        m_pstr = Allocate(n);
    }
    wmemcpy(m_pstr, pstr, static_cast<size_t>(n));
    SetLength(n);
}

CDuiString CDuiString::operator+(const CDuiString& src) const
{
    CDuiString r;
    // Reserving the sum first means at most one allocation for both parts.
    r.Reserve(GetLength() + src.GetLength(), 0);
    r.AppendChars(m_pstr, GetLength());
    r.AppendChars(src.m_pstr, src.GetLength());
    return r;
}

CDuiString CDuiString::operator+(LPCTSTR pstr) const
{
    CDuiString r(*this);
    r.Append(pstr);
    return r;
}

CDuiString CDuiString::operator+(TCHAR ch) const
{
    CDuiString r(*this);
    r.AppendChars(&ch, 1);
    return r;
}

CDuiString& CDuiString::operator+=(const CDuiString& src)
{
    AppendChars(src.m_pstr, src.GetLength());
    return *this;
}

CDuiString& CDuiString::operator+=(LPCTSTR pstr)
{
    Append(pstr);
    return *this;
}

CDuiString& CDuiString::operator+=(TCHAR ch)
{
    AppendChars(&ch, 1);
    return *this;
}

bool CDuiString::operator==(LPCTSTR str) const { return Compare(str) == 0; }
bool CDuiString::operator!=(LPCTSTR str) const { return Compare(str) != 0; }
bool CDuiString::operator<(LPCTSTR str) const { return Compare(str) < 0; }

// Null compares as an empty string, here and in the operators built on it.
int CDuiString::Compare(LPCTSTR pstr) const { return wcscmp(GetData(), pstr ? pstr : L""); }
int CDuiString::CompareNoCase(LPCTSTR pstr) const { return _wcsicmp(GetData(), pstr ? pstr : L""); }

void CDuiString::MakeUpper()
{
    for (int i = 0; i < GetLength(); ++i) m_pstr[i] = static_cast<wchar_t>(std::towupper(m_pstr[i]));
}

void CDuiString::MakeLower()
{
    for (int i = 0; i < GetLength(); ++i) m_pstr[i] = static_cast<wchar_t>(std::towlower(m_pstr[i]));
}

CDuiString CDuiString::Left(int nLength) const
{
    // A negative length gives the whole string, because Mid reads it as "to the end"; Right treats
    // it as 0.
    return Mid(0, nLength);
}

CDuiString CDuiString::Mid(int iPos, int nLength) const
{
    if (iPos < 0) iPos = 0;
    if (iPos >= GetLength()) return CDuiString();
    // Cuts the length to what is left: Mid(4, 5) of "abcdef" has 2 characters left and gives "ef".
    const int nLeft = GetLength() - iPos;
    return CDuiString(m_pstr + iPos, nLength < 0 || nLength > nLeft ? nLeft : nLength);
}

CDuiString CDuiString::Right(int nLength) const
{
    if (nLength < 0) nLength = 0;
    int len = GetLength();
    return nLength >= len ? *this : Mid(len - nLength);
}

int CDuiString::Find(TCHAR ch, int iPos) const
{
    // A negative start is moved to 0 here, while the search for a string answers -1 for it.
    if (iPos < 0) iPos = 0;
    if (iPos >= GetLength()) return -1;
    const wchar_t* p = wmemchr(m_pstr + iPos, ch, static_cast<size_t>(GetLength() - iPos));
    return p ? static_cast<int>(p - m_pstr) : -1;
}

int CDuiString::Find(LPCTSTR pstr, int iPos) const
{
    // A start equal to the length is allowed, which Replace relies on after a match at the very
    // end.
    if (!pstr || iPos < 0 || iPos > GetLength()) return -1;
    const wchar_t* p = wcsstr(GetData() + iPos, pstr);
    return p ? static_cast<int>(p - GetData()) : -1;
}

int CDuiString::ReverseFind(TCHAR ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pstr[i] == ch) return i;
    return -1;
}

int CDuiString::Replace(LPCTSTR pstrFrom, LPCTSTR pstrTo)
{
    // An empty search text would match without moving start forward, and the loop would not end.
    if (!pstrFrom || !*pstrFrom) return 0;
    const int fromLen = static_cast<int>(wcslen(pstrFrom));
    const int toLen = pstrTo ? static_cast<int>(wcslen(pstrTo)) : 0;
    CDuiString result;
    int count = 0;
    int start = 0;
    // Searches the unchanged original and builds the result beside it, so inserted text is not
    // searched again: replacing "a" with "aa" in "aba" gives "aabaa" and a count of 2.
    for (int pos = Find(pstrFrom); pos >= 0; pos = Find(pstrFrom, start)) {
        result.AppendChars(m_pstr + start, pos - start);
        // A null pstrTo adds nothing, so the matches are simply removed.
        result.AppendChars(pstrTo, toLen);
        start = pos + fromLen;
        ++count;
    }
    if (count == 0) return 0;
    result.AppendChars(m_pstr + start, GetLength() - start);
    *this = std::move(result);
    return count;
}

int CDuiString::Format(LPCTSTR pstrFormat, ...)
{
    va_list args;
    va_start(args, pstrFormat);
    int n = FormatV(pstrFormat, args);
    va_end(args);
    return n;
}

int CDuiString::FormatV(LPCTSTR pstrFormat, va_list args)
{
    // Frees the old text first, so neither the format nor an argument may point into this same
    // string.
    Empty();
    if (!pstrFormat) return 0;
    // msvcrt's own wide printf: %s takes a wide string there, as Windows code expects.
    va_list count;
    // Counting uses up an argument list, so it works on a copy and leaves args for the real
    // output.
    va_copy(count, args);
    int n = _vscwprintf(pstrFormat, count);
    va_end(count);
    if (n <= 0) return 0;
    Reserve(n, 0);
    // n does not count the terminator; the block has room for it, hence n + 1.
    int written = _vsnwprintf(m_pstr, static_cast<size_t>(n) + 1, pstrFormat, args);
    if (written < 0) {
        Empty();
        return 0;
    }
    SetLength(std::min(written, n));
    return GetLength();
}

CDuiString operator+(LPCTSTR lhs, const CDuiString& rhs)
{
    CDuiString r(lhs);
    r += rhs;
    return r;
}

} // namespace DuiLib
