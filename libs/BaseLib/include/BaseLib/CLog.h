#pragma once
#include "BaseLib/BaseLibApi.h"
#include "BaseLib/CTString.h"
#include <cstdarg>

// The process-wide log. Lines go to Quillbox\Logs\Quillbox.log under the user's local
// application-data folder; several threads may log at once.
class BASELIB_API CLog {
public:
    // The one level everything logs at; the client's support tools expect it on every line.
    static constexpr int kLevel = 1;

    static CLog* Instance();

    // tag names the function, line its source line.
    void LogEx(int level, const wchar_t* tag, int line, const wchar_t* format, ...);
    void LogV(int level, const wchar_t* tag, int line, const wchar_t* format, va_list args);

    // Where lines go; tests point it at a file of their own.
    BaseLib::CTString GetFilePath() const;
    void SetFilePath(const wchar_t* path);

private:
    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;
    struct Impl;
    Impl* m_pImpl;
};
