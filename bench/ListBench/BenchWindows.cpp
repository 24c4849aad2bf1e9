/*
 * Builds two windows with the same rows, one from DuiLib controls and one around the system's list
 * view, and counts the WM_PAINT messages each list gets. Both fill themselves while handling
 * WM_CREATE, so the rows are in place by the time window creation returns. Cell texts, titles and
 * column width come from shared code, which leaves the controls as the difference to measure. The
 * DuiLib list has no window of its own, so its host counts paints directly; the list view is a
 * child window and needs a subclass procedure to be counted.
 */
#include "BenchWindows.h"
#include "CustomUI/ListHorizontalElement.h"
#include <commctrl.h>
#include <cstdio>
#include <string>

namespace {

const wchar_t* const kColumnTitles[kBenchColumns] = {L"文件名称", L"类型", L"状态", L"说明", L"操作"};
// 640 / 5 = 128 pixels with no remainder, so the columns add up to exactly the window width.
const int kColumnWidth = kBenchWidth / kBenchColumns;

std::wstring HeaderXml()
{
    std::wstring xml = L"<Window><List name=\"list\" bkcolor=\"#FFFFFFFF\" itemhotbkcolor=\"#FFF5F9FE\" "
                       L"vscrollbar=\"true\"><ListHeader height=\"24\" bkcolor=\"#FFF4F7FB\">";
    for (const wchar_t* pstrTitle : kColumnTitles) {
        xml += L"<ListHeaderItem width=\"" + std::to_wstring(kColumnWidth) + L"\" text=\"";
        xml += pstrTitle;
        xml += L"\" />";
    }
    xml += L"</ListHeader></List></Window>";
    return xml;
}

} // namespace

// size is in characters and includes the terminating null. The row must not be negative, since row
// % 2 indexes kStates: row 7 gives "税务补丁 0007.zip" in column 0 and kStates[1] in column 2.
void BenchCellText(int row, int column, wchar_t* buffer, int size)
{
    static const wchar_t* const kStates[] = {L"已下载", L"未下载"};
    switch (column) {
    case 0: swprintf(buffer, size, L"税务补丁 %04d.zip", row); break;
    case 1: swprintf(buffer, size, L"zip"); break;
    case 2: swprintf(buffer, size, L"%ls", kStates[row % 2]); break;
    case 3: swprintf(buffer, size, L"第 %d 行的说明", row); break;
    default: swprintf(buffer, size, L"下载"); break;
    }
}

DuiListWindow::DuiListWindow(int nRows) : m_nRows(nRows) {}
DuiListWindow::~DuiListWindow() = default;

LPCTSTR DuiListWindow::GetWindowClassName() const
{
    return L"ListBenchDuiWindow";
}

void DuiListWindow::BuildList()
{
    DuiLib::CDialogBuilder builder;
    const std::wstring xml = HeaderXml();
    // AttachDialog needs a paint manager already bound to a window, so HandleMessage calls Init
    // first. If the markup yields no root or no list, the window simply stays without rows.
    DuiLib::CControlUI* pRoot = builder.Create(xml.c_str(), nullptr, nullptr, &m_PaintManager);
    if (pRoot == nullptr || !m_PaintManager.AttachDialog(pRoot)) return;
    auto* pList = static_cast<DuiLib::CListUI*>(pRoot->GetInterface(L"List"));
    if (pList == nullptr) return;
    wchar_t text[64];
    for (int row = 0; row < m_nRows; ++row) {
        // Each row is a real control holding five labels, so 1,000 rows make 6,000 objects.
        // Ownership passes to the container on Add: a DuiLib container deletes its children by
        // default, hence no delete here.
        auto* pRow = new CustomUI::ListHorizontalElement;
        pRow->SetFixedHeight(kBenchRowHeight);
        for (int column = 0; column < kBenchColumns; ++column) {
            auto* pLabel = new DuiLib::CLabelUI;
            BenchCellText(row, column, text, 64);
            pLabel->SetText(text);
            pLabel->SetAttribute(L"align", L"center");
            pRow->Add(pLabel);
        }
        pList->Add(pRow);
    }
}

LRESULT DuiListWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        m_PaintManager.Init(m_hWnd);
        BuildList();
        return 0;
    }
    // Counted before the paint manager sees the message, because a message it handles returns on
    // the next lines.
    if (uMsg == WM_PAINT) ++m_nPaints;
    LRESULT lRes = 0;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

ListViewWindow::ListViewWindow(int nRows) : m_nRows(nRows) {}
ListViewWindow::~ListViewWindow() = default;

LPCTSTR ListViewWindow::GetWindowClassName() const
{
    return L"ListBenchListViewWindow";
}

LRESULT CALLBACK ListViewWindow::CountingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR data)
{
    // data is the this pointer given to SetWindowSubclass, so the object must live as long as the
    // subclass is installed.
    if (uMsg == WM_PAINT) ++reinterpret_cast<ListViewWindow*>(data)->m_nPaints;
    return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
}

void ListViewWindow::BuildList()
{
    m_hList = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                0, 0, kBenchWidth, kBenchHeight, m_hWnd, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    if (m_hList == nullptr) return;
    ::SetWindowSubclass(m_hList, &CountingProc, 1, reinterpret_cast<DWORD_PTR>(this));
    ::SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    for (int column = 0; column < kBenchColumns; ++column) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = LVCFMT_CENTER;
        col.cx = kColumnWidth;
        col.pszText = const_cast<wchar_t*>(kColumnTitles[column]);
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
    }
    wchar_t text[64];
    for (int row = 0; row < m_nRows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        BenchCellText(row, 0, text, 64);
        item.pszText = text;
        // The list view copies the text during the call, which lets one buffer serve all cells.
        // The returned index addresses the row when its other columns are set.
        const int index = static_cast<int>(::SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column < kBenchColumns; ++column) {
            LVITEMW sub{};
            sub.iSubItem = column;
            BenchCellText(row, column, text, 64);
            sub.pszText = text;
            ::SendMessageW(m_hList, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
        }
    }
}

LRESULT ListViewWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        BuildList();
        return 0;
    }
    // A parent gets WM_DESTROY before its children are destroyed, so m_hList is still a valid
    // window here. The procedure and the id 1 together must match those used at installation.
    if (uMsg == WM_DESTROY && m_hList != nullptr) ::RemoveWindowSubclass(m_hList, &CountingProc, 1);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
