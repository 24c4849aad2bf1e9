#pragma once
#include "CustomUI/CustomUIApi.h"
#include "CustomUI/FileDlgEvent.h"
#include "DuiLib/UIlib.h"
#include <windows.h>
#include <commdlg.h>
#include <vector>

namespace CustomUI {

// The system's open (or save) file dialog in explorer style, with a hook that is asked
// before a choice is accepted. The dialog's OPENFILENAMEW is the caller's to change between
// construction and DoModal (flags, filter index, initial folder); DoModal fills in what the
// dialog itself needs (buffers, filter, hook) and keeps every flag the caller set.
class CUSTOMUI_API CFileDialog {
public:
    // bOpenFileDialog: open (true) or save dialog. pstrDefExt: added to a name typed without
    // one (may be null). pstrFileName: the name shown at first (may be null). dwFlags: OFN_*
    // flags. pstrFilter: pairs of a description and a pattern list, each followed by "|", the
    // whole ended by "||" (for example "PDF|*.pdf;|All|*.*||"); null lists every file.
    // hParent: owner, disabled while the dialog runs (may be null). dwStructSize: the size
    // given to the system, 0 for the full OPENFILENAMEW. bExplorer: explorer style with the
    // hook; false gives the plain dialog, which never asks the hook. pstrTitle: the caption,
    // null for the system's own.
    CFileDialog(BOOL bOpenFileDialog, LPCWSTR pstrDefExt, LPCWSTR pstrFileName, DWORD dwFlags,
                LPCWSTR pstrFilter, HWND hParent, DWORD dwStructSize, BOOL bExplorer, LPCWSTR pstrTitle);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // Not owned; null removes it.
    void SetHook(FileDlgEvent* pHook);

    OPENFILENAMEW& GetOFN() { return m_ofn; }

    // IDOK (1) when a file was chosen and the hook accepted it; IDCANCEL (2) when the user
    // cancelled or the dialog could not be shown (CommDlgExtendedError tells why). At most
    // one dialog of an object runs at a time.
    INT_PTR DoModal();

    // After IDOK: the full path, the name with its extension, the extension without its dot
    // (empty when the name has none).
    DuiLib::CDuiString GetPathName() const;
    DuiLib::CDuiString GetFileName() const;
    DuiLib::CDuiString GetFileExt() const;

private:
    static UINT_PTR CALLBACK HookProc(HWND hChild, UINT uMsg, WPARAM wParam, LPARAM lParam);
    UINT_PTR OnNotify(HWND hChild, OFNOTIFYW* pNotify);

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;
    BOOL m_bExplorer;
    FileDlgEvent* m_pHook = nullptr;    // the caller's
    std::vector<wchar_t> m_file;        // path in, chosen path out
    std::vector<wchar_t> m_fileTitle;   // chosen name
    std::vector<wchar_t> m_filter;      // the filter with "|" turned into the system's nulls
    DuiLib::CDuiString m_strDefExt;
    DuiLib::CDuiString m_strTitle;
    bool m_bRunning = false;
};

} // namespace CustomUI
