#pragma once
#include "UIDefine.h"
#include <cstdarg>
#include <string> // many users of the library expect it here

namespace DuiLib {

// The library's wide string. Every member is defined inside DuiLib.dll. It is one pointer:
// an empty string holds nothing, and text lives in one heap block with its length and
// capacity in front, so a control with a few short texts pays only for what they hold.
class UILIB_API CDuiString {
public:
    CDuiString();
    CDuiString(LPCTSTR lpsz, int nLen = -1);
    CDuiString(TCHAR ch);
    CDuiString(const CDuiString& src);
    CDuiString(CDuiString&& src) noexcept;
    ~CDuiString();

    CDuiString& operator=(const CDuiString& src);
    CDuiString& operator=(CDuiString&& src) noexcept;
    CDuiString& operator=(LPCTSTR lpStr);
    CDuiString& operator=(TCHAR ch);

    LPCTSTR GetData() const;
    operator LPCTSTR() const;
    int GetLength() const;
    bool IsEmpty() const;
    void Empty();
    TCHAR GetAt(int nIndex) const;
    TCHAR operator[](int nIndex) const;
    void SetAt(int nIndex, TCHAR ch);

    void Append(LPCTSTR pstr);
    void Assign(LPCTSTR pstr, int nLength = -1);

    CDuiString operator+(const CDuiString& src) const;
    CDuiString operator+(LPCTSTR pstr) const;
    CDuiString operator+(TCHAR ch) const;
    CDuiString& operator+=(const CDuiString& src);
    CDuiString& operator+=(LPCTSTR pstr);
    CDuiString& operator+=(TCHAR ch);

    bool operator==(LPCTSTR str) const;
    bool operator!=(LPCTSTR str) const;
    bool operator<(LPCTSTR str) const;

    int Compare(LPCTSTR pstr) const;
    int CompareNoCase(LPCTSTR pstr) const;
    void MakeUpper();
    void MakeLower();

    CDuiString Left(int nLength) const;
    CDuiString Mid(int iPos, int nLength = -1) const;
    CDuiString Right(int nLength) const;
    int Find(TCHAR ch, int iPos = 0) const;
    int Find(LPCTSTR pstr, int iPos = 0) const;
    int ReverseFind(TCHAR ch) const;
    int Replace(LPCTSTR pstrFrom, LPCTSTR pstrTo);

    // printf-style with the Windows meaning of %s in wide strings (a wide string).
    int __cdecl Format(LPCTSTR pstrFormat, ...);
    int FormatV(LPCTSTR pstrFormat, va_list args);

private:
    // Makes room for nLength characters (and the terminator), keeping the first nKeep.
    void Reserve(int nLength, int nKeep);
    void SetLength(int nLength);
    void AppendChars(LPCTSTR pstr, int nLength);

    LPTSTR m_pstr = nullptr; // the characters of a heap block, or null for ""
};

UILIB_API CDuiString operator+(LPCTSTR lhs, const CDuiString& rhs);

} // namespace DuiLib
