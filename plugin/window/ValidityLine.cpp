#include "window/ValidityLine.h"
#include <oleauto.h>
#include <cwchar>

namespace {

// Dates are read the way the OLE automation parser reads them for the user's locale, so a
// date typed as the user writes dates is understood too.
bool ParseDate(const std::wstring& text, DATE* date)
{
    if (text.empty()) return false;
    // The parser takes a writable pointer but does not write through it.
    return SUCCEEDED(::VarDateFromStr(const_cast<OLECHAR*>(text.c_str()), LOCALE_USER_DEFAULT, 0,
                                      date));
}

std::wstring FormatDate(DATE date)
{
    SYSTEMTIME st{};
    if (!::VariantTimeToSystemTime(date, &st)) return L"Invalid DateTime";
    wchar_t text[32];
    std::swprintf(text, 32, L"%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
    return text;
}

} // namespace

DATE ValidityLine::Today()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
    now.wDayOfWeek = 0;
    DATE today = 0;
    ::SystemTimeToVariantTime(&now, &today);
    return today;
}

const wchar_t* ValidityLine::StampImage(Stamp stamp)
{
    switch (stamp) {
    case Stamp::Ended: return L"file='Quillbox/ActivityEnd.png' dest='10,25,96,59'";
    case Stamp::Invalid: return L"file='Quillbox/ActivityBad.png' dest='10,25,68,59'";
    default: return nullptr;
    }
}

ValidityLine::ValidityLine(const wchar_t* start, const wchar_t* end, bool valid, DATE today)
    : m_strStart(start ? start : L""), m_strEnd(end ? end : L""), m_bValid(valid)
{
    if (!valid) {
        m_stamp = Stamp::Invalid;
        return;
    }
    DATE startDate = 0, endDate = 0;
    bool hasStart = ParseDate(m_strStart, &startDate);
    bool hasEnd = ParseDate(m_strEnd, &endDate);
    if (hasStart) m_strStart = FormatDate(startDate);
    if (hasEnd) m_strEnd = FormatDate(endDate);

    if (hasStart && !hasEnd) {
        m_strPeriod = m_strStart + L" -- 永久有效";
    } else if (hasStart && hasEnd) {
        // The rewritten end carries no time of day, so an activity ending today is not over
        // until tomorrow.
        DATE endDay = 0;
        if (ParseDate(m_strEnd, &endDay) && today > endDay) {
            m_stamp = Stamp::Ended;
            m_bValid = false;
        }
        m_strPeriod = m_strStart + L" -- " + m_strEnd;
    } else if (hasEnd) {
        m_strPeriod = L"缺少有效起始时间和结束时间";
    } else {
        m_strPeriod = L"需求不明确";
    }
}
