#pragma once
#include "DuiLib/UIlib.h"
#include <windows.h>

// The two windows the benchmark compares: the same rows of five text columns, once as our
// list of ListHorizontalElement rows and once in the system's report list view. Both count
// the WM_PAINT messages their client area receives.

constexpr int kBenchColumns = 5;
constexpr int kBenchRowHeight = 24;
constexpr int kBenchVisibleRows = 10;
constexpr int kBenchWidth = 640;
constexpr int kBenchHeight = kBenchRowHeight * (kBenchVisibleRows + 1); // header and ten rows

// The text of one cell, the same in both windows.
void BenchCellText(int row, int column, wchar_t* buffer, int size);

class DuiListWindow : public DuiLib::CWindowWnd {
public:
    explicit DuiListWindow(int nRows);
    ~DuiListWindow() override;
    int GetPaintCount() const { return m_nPaints; }

protected:
    LPCTSTR GetWindowClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildList();

    DuiLib::CPaintManagerUI m_PaintManager;
    int m_nRows;
    int m_nPaints = 0;
};

class ListViewWindow : public DuiLib::CWindowWnd {
public:
    explicit ListViewWindow(int nRows);
    ~ListViewWindow() override;
    int GetPaintCount() const { return m_nPaints; }
    HWND GetListView() const { return m_hList; }

protected:
    LPCTSTR GetWindowClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK CountingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    void BuildList();

    HWND m_hList = nullptr; // a child: destroyed with this window
    int m_nRows;
    int m_nPaints = 0;
};
