#pragma once
// The upload page as a user meets it: the real Quillbox.dll of the "reference" fixture with
// the reference LinkAgent.dll beside it, over a temporary store that each test fills with
// its own activity. Rows are read from the control tree and their buttons clicked with real
// mouse messages; the file dialog, message boxes and progress windows are answered while
// their modal loops run.
#include "DuiLib/UIlib.h"
#include "MsgBox/SMessageBoxEx.h"
#include "TempFolder.h"
#include "TestDriver.h"
#include "TestUtil.h"
#include "reader/IReader.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

namespace UploadTest {

void WriteText(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
std::vector<std::wstring> FileNames(const std::wstring& folder);   // sorted, no folders

// What one row shows: its labels from left to right and the names of its buttons.
struct RowView {
    std::vector<std::wstring> labels;
    std::vector<std::wstring> buttons;
    bool enabled = true;
};

class UploadPageFixture : public ::testing::Test {
protected:
    // The plug-in of the "reference" fixture; a suite of its own may load another.
    static void SetUpTestSuite() { LoadPlugin(L"reference"); }
    static void LoadPlugin(const wchar_t* pstrFixture);
    void SetUp() override;
    void TearDown() override;

    // activities/<number>.json, UTF-8; "%STORE%" stands for the store folder as usual.
    void WriteActivity(int nNumber, const std::string& json) const;
    // Shows the activity and waits until its upload page is laid out; the window or null.
    HWND Open(int nNumber);
    // Releases every reader of the test and waits until their windows are gone.
    void CloseAll();
    // Releases them without waiting: from inside a modal loop of their windows.
    void ReleaseAll();

    std::vector<RowView> Rows(LPCTSTR pstrList) const;
    DuiLib::CControlUI* Row(LPCTSTR pstrList, int nRow) const;
    DuiLib::CControlUI* Button(LPCTSTR pstrList, int nRow, LPCTSTR pstrName) const;
    DuiLib::CControlUI* Control(LPCTSTR pstrName) const;
    std::wstring TextOf(LPCTSTR pstrName) const;

    // Clicks and answers every message box with OK (or yes); the texts the boxes showed.
    std::vector<std::wstring> Click(DuiLib::CControlUI* pControl, int nAnswer = SMB_OK);
    // Clicks a button that opens the file dialog, types each path in turn into it and opens
    // it, answering the boxes a refused pick shows, and cancels the dialog when it is still
    // open after the last one. The texts of the boxes shown.
    std::vector<std::wstring> ClickAndChoose(DuiLib::CControlUI* pButton, const std::vector<std::wstring>& paths);
    // Clicks pFirst, which starts a transfer, and presses pSecond once that transfer's
    // progress window is up, answering every box with nAnswer; the texts of the boxes shown.
    // bDuring tells whether the transfer still ran when the second press had been handled.
    std::vector<std::wstring> ClickDuringTransfer(DuiLib::CControlUI* pFirst, DuiLib::CControlUI* pSecond,
                                                  bool& bDuring, int nAnswer = SMB_OK);
    // Every transfer of the reference service waits this long first.
    void SetTransferDelay(int nMs) const;
    // A real WM_DROPFILES of the paths at the centre of the control; the boxes it brought.
    std::vector<std::wstring> Drop(DuiLib::CControlUI* pControl, const std::vector<std::wstring>& paths);

    // A file in the user's folder (outside the store) of size bytes, sparse when large.
    std::wstring UserFile(const std::wstring& name, __int64 nSize = 64) const;
    std::wstring StorePath(const std::wstring& relative) const { return m_strStore + L"\\" + relative; }
    // The uploaded copies in the store's files/ folder.
    std::vector<std::wstring> StoredFiles() const { return FileNames(StorePath(L"files")); }

    TempFolder m_root{L"quill-uploads"};
    std::wstring m_strStore;
    std::wstring m_strLocal;   // the user's own folder
    HWND m_hWindow = nullptr;

private:
    std::vector<std::wstring> AnswerBoxes(int nAnswer);

    static HMODULE s_module;
    static GetReaderFn s_getReader;
    std::vector<IReader*> m_readers;
};

} // namespace UploadTest
