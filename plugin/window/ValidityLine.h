#pragma once
#include <windows.h>
#include <string>

// The validity line of an activity: its period text, its dates rewritten as yyyy-mm-dd
// where they parse, whether it is still valid, and the stamp it wears.
class ValidityLine {
public:
    enum class Stamp { None, Ended, Invalid };

    // today: a local date at 00:00 (see Today); valid: the service's validity flag.
    ValidityLine(const wchar_t* start, const wchar_t* end, bool valid, DATE today);

    // The current local date with the time of day at 00:00:00.
    static DATE Today();
    // The background image of the stamp control, or null for no stamp.
    static const wchar_t* StampImage(Stamp stamp);

    const std::wstring& GetStartDate() const { return m_strStart; }
    const std::wstring& GetEndDate() const { return m_strEnd; }
    const std::wstring& GetPeriodText() const { return m_strPeriod; }
    bool IsValid() const { return m_bValid; }
    Stamp GetStamp() const { return m_stamp; }
    const wchar_t* GetStateText() const { return m_bValid ? L"有效" : L"无效"; }

private:
    std::wstring m_strStart;
    std::wstring m_strEnd;
    std::wstring m_strPeriod;
    bool m_bValid;
    Stamp m_stamp = Stamp::None;
};
