#include <DuiLib/CDuiString.h>
#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <cwctype>

namespace DuiLib {

CDuiString::CDuiString() = default;
CDuiString::CDuiString(LPCTSTR lpsz, int nLen)
{
    Assign(lpsz, nLen);
}
CDuiString::CDuiString(TCHAR ch) : m_str(1, ch) {}
CDuiString::CDuiString(const CDuiString& src) = default;
CDuiString::CDuiString(CDuiString&& src) noexcept = default;
CDuiString::~CDuiString() = default;
CDuiString& CDuiString::operator=(const CDuiString& src) = default;
CDuiString& CDuiString::operator=(CDuiString&& src) noexcept = default;
CDuiString& CDuiString::operator=(LPCTSTR lpStr)
{
    Assign(lpStr);
    return *this;
}
CDuiString& CDuiString::operator=(TCHAR ch)
{
    m_str.assign(1, ch);
    return *this;
}

LPCTSTR CDuiString::GetData() const { return m_str.c_str(); }
CDuiString::operator LPCTSTR() const { return m_str.c_str(); }
int CDuiString::GetLength() const { return static_cast<int>(m_str.size()); }
bool CDuiString::IsEmpty() const { return m_str.empty(); }
void CDuiString::Empty() { m_str.clear(); }
TCHAR CDuiString::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLength() ? m_str[nIndex] : L'\0';
}
TCHAR CDuiString::operator[](int nIndex) const { return GetAt(nIndex); }
void CDuiString::SetAt(int nIndex, TCHAR ch)
{
    if (nIndex >= 0 && nIndex < GetLength()) m_str[nIndex] = ch;
}

void CDuiString::Append(LPCTSTR pstr)
{
    if (pstr) m_str.append(pstr);
}
void CDuiString::Assign(LPCTSTR pstr, int nLength)
{
    if (!pstr) {
        m_str.clear();
        return;
    }
    if (nLength < 0) m_str.assign(pstr);
    else m_str.assign(pstr, wcsnlen(pstr, static_cast<size_t>(nLength)));
}

CDuiString CDuiString::operator+(const CDuiString& src) const
{
    CDuiString r(*this);
    r.m_str += src.m_str;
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
    r.m_str += ch;
    return r;
}
CDuiString& CDuiString::operator+=(const CDuiString& src)
{
    m_str += src.m_str;
    return *this;
}
CDuiString& CDuiString::operator+=(LPCTSTR pstr)
{
    Append(pstr);
    return *this;
}
CDuiString& CDuiString::operator+=(TCHAR ch)
{
    m_str += ch;
    return *this;
}

bool CDuiString::operator==(LPCTSTR str) const { return Compare(str) == 0; }
bool CDuiString::operator!=(LPCTSTR str) const { return Compare(str) != 0; }
bool CDuiString::operator<(LPCTSTR str) const { return Compare(str) < 0; }

int CDuiString::Compare(LPCTSTR pstr) const { return wcscmp(m_str.c_str(), pstr ? pstr : L""); }
int CDuiString::CompareNoCase(LPCTSTR pstr) const { return _wcsicmp(m_str.c_str(), pstr ? pstr : L""); }
void CDuiString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
}
void CDuiString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
}

CDuiString CDuiString::Left(int nLength) const
{
    return Mid(0, nLength);
}
CDuiString CDuiString::Mid(int iPos, int nLength) const
{
    if (iPos < 0) iPos = 0;
    if (iPos >= GetLength()) return CDuiString();
    CDuiString r;
    r.m_str = m_str.substr(static_cast<size_t>(iPos), nLength < 0 ? std::wstring::npos : static_cast<size_t>(nLength));
    return r;
}
CDuiString CDuiString::Right(int nLength) const
{
    if (nLength < 0) nLength = 0;
    int len = GetLength();
    return nLength >= len ? *this : Mid(len - nLength);
}
int CDuiString::Find(TCHAR ch, int iPos) const
{
    if (iPos < 0) iPos = 0;
    size_t r = m_str.find(ch, static_cast<size_t>(iPos));
    return r == std::wstring::npos ? -1 : static_cast<int>(r);
}
int CDuiString::Find(LPCTSTR pstr, int iPos) const
{
    if (!pstr || iPos < 0) return -1;
    size_t r = m_str.find(pstr, static_cast<size_t>(iPos));
    return r == std::wstring::npos ? -1 : static_cast<int>(r);
}
int CDuiString::ReverseFind(TCHAR ch) const
{
    size_t r = m_str.rfind(ch);
    return r == std::wstring::npos ? -1 : static_cast<int>(r);
}
int CDuiString::Replace(LPCTSTR pstrFrom, LPCTSTR pstrTo)
{
    if (!pstrFrom || !*pstrFrom) return 0;
    std::wstring to = pstrTo ? pstrTo : L"";
    size_t fromLen = wcslen(pstrFrom);
    int count = 0;
    for (size_t pos = m_str.find(pstrFrom); pos != std::wstring::npos; pos = m_str.find(pstrFrom, pos + to.size())) {
        m_str.replace(pos, fromLen, to);
        ++count;
    }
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
    m_str.clear();
    if (!pstrFormat) return 0;
    // msvcrt's own wide printf: %s takes a wide string there, as Windows code expects.
    va_list count;
    va_copy(count, args);
    int n = _vscwprintf(pstrFormat, count);
    va_end(count);
    if (n <= 0) return 0;
    std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
    int written = _vsnwprintf(&buffer[0], buffer.size(), pstrFormat, args);
    if (written < 0) return 0;
    buffer.resize(static_cast<size_t>(written));
    m_str.swap(buffer);
    return written;
}

CDuiString operator+(LPCTSTR lhs, const CDuiString& rhs)
{
    CDuiString r(lhs);
    r += rhs;
    return r;
}

} // namespace DuiLib
