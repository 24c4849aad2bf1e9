#pragma once
// Drives the tax-patch and feedback pages of a real activity window as a user does: the
// real Quillbox.dll of a fixture folder, shown through GetReader, rows found in their lists,
// links clicked with the mouse, and the file message box, the folder picker and our message
// boxes answered from inside their modal loops.
#include "DuiLib/UIlib.h"
#include "MsgBox/SMessageBoxEx.h"
#include "TestDriver.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PageDriver {

namespace fs = std::filesystem;

constexpr wchar_t kDownloadFailed[] = L"下载失败，请重试";
constexpr wchar_t kInvalidFileName[] = L"文件名无效，无法下载";

// Quillbox.dll of one fixture folder, loaded for a whole suite (DuiLib's resource path
// follows the module), and the readers a test made.
class Plugin {
public:
    bool Load(const std::wstring& folder)
    {
        m_module = PluginLibrary::InFolder(folder);
        m_getReader = m_module.GetReaderEntry();
        return m_getReader != nullptr;
    }

    // Shows the activity and waits until its window has built its pages: the window, or null.
    HWND Show(const wchar_t* id, DWORD timeoutMs = 15000)
    {
        IReader* reader = m_getReader();
        m_readers.push_back(reader);
        if (!reader->ShowActivity(L"host", 0, id)) return nullptr;
        HWND window = nullptr;
        TestDriver::PumpUntil(
            [&] {
                window = ::FindWindowW(TestUtil::kDetailWindowClass, nullptr);
                return window != nullptr && ::IsWindowVisible(window);
            },
            timeoutMs);
        TestDriver::PumpPending();
        return window;
    }

    // The reader of the last Show.
    IReader* LastReader() const { return m_readers.empty() ? nullptr : m_readers.back(); }
    // A reader the test released itself.
    void Forget(IReader* reader) { m_readers.erase(std::remove(m_readers.begin(), m_readers.end(), reader), m_readers.end()); }

    // Releases every reader and waits until the windows are gone.
    void CloseAll()
    {
        TestDriver::CancelAnswers();
        for (IReader* reader : m_readers) reader->Release();
        m_readers.clear();
        EXPECT_TRUE(TestDriver::PumpUntil([] { return ::FindWindowW(TestUtil::kDetailWindowClass, nullptr) == nullptr; }))
            << "a window outlived its test";
    }

private:
    PluginLibrary m_module;
    GetReaderFn m_getReader = nullptr;
    std::vector<IReader*> m_readers;
};

inline DuiLib::CListUI* List(HWND window, const wchar_t* name)
{
    return static_cast<DuiLib::CListUI*>(TestDriver::FindControl(window, name));
}

inline int RowCount(HWND window, const wchar_t* list)
{
    DuiLib::CListUI* pList = List(window, list);
    return pList ? pList->GetCount() : -1;
}

inline DuiLib::CContainerUI* Row(HWND window, const wchar_t* list, int index)
{
    DuiLib::CListUI* pList = List(window, list);
    if (!pList || index >= pList->GetCount()) return nullptr;
    return static_cast<DuiLib::CContainerUI*>(pList->GetItemAt(index)->GetInterface(L"Container"));
}

// The text of a row's column (0 name, 1 state, 2 information).
inline std::wstring Cell(HWND window, const wchar_t* list, int index, int column)
{
    DuiLib::CContainerUI* row = Row(window, list, index);
    if (!row || column >= row->GetCount()) return L"<missing>";
    return row->GetItemAt(column)->GetText().GetData();
}

// The names of the links in a row's last column, joined by ",".
inline std::wstring Links(HWND window, const wchar_t* list, int index)
{
    DuiLib::CContainerUI* actions = TestDriver::RowActions(Row(window, list, index));
    if (!actions) return L"<missing>";
    std::wstring names;
    for (int i = 0; i < actions->GetCount(); ++i) {
        if (i) names += L",";
        names += actions->GetItemAt(i)->GetName().GetData();
    }
    return names;
}

// Clicks a link of a row with the mouse; the action (and every modal window it opens) has
// run when this returns.
// Scrolls the list first when the row lies outside its visible part.
inline bool ClickLink(HWND window, const wchar_t* list, int index, const wchar_t* link)
{
    DuiLib::CContainerUI* row = Row(window, list, index);
    DuiLib::CControlUI* control = row ? row->FindSubControl(link) : nullptr;
    if (control == nullptr) return false;
    const RECT body = List(window, list)->GetList()->GetPos();
    const RECT at = row->GetPos();
    if (at.top < body.top || at.bottom > body.bottom) {
        SIZE scroll = List(window, list)->GetScrollPos();
        scroll.cy += at.top - body.top;
        List(window, list)->SetScrollPos(scroll);
        TestDriver::PumpPending();
    }
    const RECT now = row->GetPos();
    if (now.top < body.top || now.bottom > body.bottom) return false;
    return TestDriver::Click(control);
}

// The feedback page is the second tab; its rows can be clicked once it shows.
inline bool ShowFeedBackPage(HWND window)
{
    if (!TestDriver::Click(window, L"feedback_f")) return false;
    return TestDriver::PumpUntil([&] {
        DuiLib::CControlUI* list = TestDriver::FindControl(window, L"FeedBack");
        return list != nullptr && list->IsVisible() && list->GetPos().bottom > list->GetPos().top;
    });
}

// The file message box: "ok" (open), "cancel", or "saveas" with the folder typed into the
// folder picker (control 1152 under Wine) and accepted.
inline void AnswerFileBox(const wchar_t* button)
{
    TestDriver::AnswerNextWindow(TestDriver::HasControl(L"saveas"), TestDriver::ClickControl(button));
}

inline void AnswerSaveAs(const std::wstring& folder)
{
    AnswerFileBox(L"saveas");
    TestDriver::AnswerNextWindow(TestDriver::IsSystemDialog(), [folder](HWND picker) {
        ::SetDlgItemTextW(picker, 1152, folder.c_str());
        ::PostMessageW(picker, WM_COMMAND, IDOK, 0);
    });
}

// Our message box (SMessageBoxEx), answered with result; its text goes to pSeen.
inline void AnswerMessageBox(int result, std::vector<std::wstring>* pSeen)
{
    TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(result, pSeen));
}

inline void WriteFile(const fs::path& path, const std::string& bytes = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace PageDriver
