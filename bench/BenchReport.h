#pragma once
// What every benchmark prints, in one form: figures as a median with the spread of the runs,
// each goal with the measured ratio and "met" or "missed", and the exit code (1 with --check
// when a goal was missed, 2 when the run gave no figures). While it lives, a window that
// waits for an answer the benchmark does not give (a message box, a dialog) is named on
// stderr and closed, and the run ends with an error instead of waiting for a user.
#include "TestUtil.h"
#include "WindowWatch.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The median of a set of runs and the fastest and slowest of them.
struct CSpread {
    double median = 0;
    double low = 0;
    double high = 0;
};

class BenchReport {
public:
    BenchReport(const wchar_t* pstrName, int argc, wchar_t** argv)
        : m_strName(pstrName), m_bCheck(TestUtil::HasArg(argc, argv, L"--check")),
          m_watch([this](HWND, const std::wstring& description) {
              std::fprintf(stderr, "%s: a window nobody answers was open and has been closed, so the run ends: %s\n",
                           TestUtil::Utf8(m_strName).c_str(), TestUtil::Utf8(description).c_str());
          })
    {
    }

    // Windows the benchmark opens on purpose and that close by themselves.
    void Expect(TestDriver::WindowPredicate pred) { m_watch.Expect(std::move(pred)); }

    static CSpread SpreadOf(const std::vector<double>& values)
    {
        CSpread spread;
        if (values.empty()) return spread;
        spread.median = TestUtil::Median(values);
        spread.low = *std::min_element(values.begin(), values.end());
        spread.high = *std::max_element(values.begin(), values.end());
        return spread;
    }

    static double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

    // "label   median ms  (low-high)"
    static void PrintSpread(const wchar_t* pstrLabel, const CSpread& spread, const wchar_t* pstrUnit = L"ms")
    {
        wprintf(L"  %-50ls %10.2f %ls  (%.2f-%.2f)\n", pstrLabel, spread.median, pstrUnit, spread.low, spread.high);
    }

    // One goal: measured against its limit (at most), printed with the verdict.
    bool Goal(const wchar_t* pstrWhat, double measured, double limit, const wchar_t* pstrUnit = L"x")
    {
        const bool bMet = measured <= limit;
        m_nMissed += bMet ? 0 : 1;
        ++m_nGoals;
        wprintf(L"goal %-52ls %9.2f%-2ls at most %7.2f%-2ls %ls\n", pstrWhat, measured, pstrUnit, limit, pstrUnit,
                bMet ? L"met" : L"missed");
        return bMet;
    }

    // True once a window nobody answers stopped the run: its figures mean nothing.
    bool Interrupted() const { return m_watch.Reported() > 0; }

    // The run gave no figures; why goes to stderr.
    int Fail(const wchar_t* pstrWhy) const
    {
        std::fprintf(stderr, "%s: %s\n", TestUtil::Utf8(m_strName).c_str(),
                     Interrupted() ? "an unexpected window ended the run (named above)" : TestUtil::Utf8(pstrWhy).c_str());
        return 2;
    }

    // The summary line and the exit code.
    int Finish() const
    {
        if (Interrupted()) return Fail(L"");
        wprintf(L"%ls: %d of %d goals met\n", m_strName.c_str(), m_nGoals - m_nMissed, m_nGoals);
        std::fflush(stdout);
        return m_bCheck && m_nMissed > 0 ? 1 : 0;
    }

private:
    std::wstring m_strName;
    bool m_bCheck;
    int m_nGoals = 0;
    int m_nMissed = 0;
    TestDriver::WindowWatch m_watch;
};
