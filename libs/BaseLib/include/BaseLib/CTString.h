#pragma once
#include "BaseLib/BaseLibApi.h"
#include <cstdarg>
#include <wchar.h>

namespace BaseLib {

// A wide string of fixed size (136 bytes, virtual table first): records that cross into the
// channel service embed it by value, so its size is part of that binary contract. Short
// texts live in the inline buffer; longer ones on the shared CRT heap.
class BASELIB_API CTString {
public:
    CTString();
    CTString(const wchar_t* text);
    CTString(const wchar_t* text, int length);
    CTString(const CTString& other);
    CTString(CTString&& other) noexcept;
    virtual ~CTString();

    CTString& operator=(const wchar_t* text);
    CTString& operator=(const CTString& other);
    CTString& operator=(CTString&& other) noexcept;
    CTString& operator+=(const wchar_t* text);
    CTString& operator+=(const CTString& other);
    CTString& operator+=(wchar_t ch);

    void Empty();
    bool IsEmpty() const { return m_nLength == 0; }
    int GetLength() const { return m_nLength; }
    const wchar_t* GetData() const { return m_pData; }
    operator const wchar_t*() const { return m_pData; }
    wchar_t GetAt(int index) const;

    void Assign(const wchar_t* text, int length);
    void Append(const wchar_t* text, int length);

    // printf-style formatting with wide format strings (%s takes a wide text).
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
    bool operator==(const CTString& other) const { return Compare(other.m_pData) == 0; }
    bool operator!=(const CTString& other) const { return Compare(other.m_pData) != 0; }

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    CTString Left(int count) const;
    CTString Mid(int start, int count = -1) const;
    CTString Right(int count) const;
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    void TrimLeft();
    void TrimRight();
    void Trim() { TrimRight(); TrimLeft(); }
    void MakeUpper();
    void MakeLower();

    // UTF-8 conversions, for JSON and files.
    // A null or negative-length text converts up to its NUL.
    static CTString FromUtf8(const char* text, int length = -1);
    // Bytes needed (with NUL) when buffer is null; otherwise bytes written (with NUL), or 0
    // when they do not fit (the buffer then holds an empty text).
    int ToUtf8(char* buffer, int size) const;

private:
    void Reserve(int capacity);
    // Room for capacity characters and the NUL; false (text unchanged) when memory runs out.
    bool TryReserve(int capacity);
    bool Aliases(const wchar_t* text) const;
    int AliasedLength(const wchar_t* text, int length) const;

    static constexpr int kInline = 60;
    wchar_t* m_pData;
    int m_nLength;
    int m_nCapacity;
    wchar_t m_szInline[kInline];
};

static_assert(sizeof(CTString) == 136, "CTString is embedded in records shared with the channel service");

} // namespace BaseLib
