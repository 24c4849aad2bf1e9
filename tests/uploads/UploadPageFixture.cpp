/*
 * Loads the plug-in, opens activities through its readers and turns the page's control tree into
 * values a test can compare. Open leaves the window in m_hWindow, and the lookups start from
 * there, so they find nothing before it or after ReleaseAll. A click can block in a modal loop of
 * the page, so the helpers that answer boxes, press a second button or fill the file dialog are
 * set up first and work from inside that loop. The box texts they collect go back to the test.
 */
#include "UploadPageFixture.h"
#include "reader/PluginLibrary.h"
#include "ModalSteps.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include <shlobj.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using DuiLib::CContainerUI;
using DuiLib::CControlUI;

namespace UploadTest {

void WriteText(const std::wstring& path, const std::string& bytes)
{
    // Binary keeps the bytes as given, where text mode would turn "\n" into "\r\n"; truncation
    // drops what an earlier call wrote to this path.
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// True for folders as well as files, since any valid attributes count.
bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FileNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code ignored;
    // With the error code a missing folder yields no entries instead of an exception, so an empty
    // result doesn't prove that the folder exists.
    for (const auto& entry : fs::directory_iterator(fs::path(folder), ignored)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().wstring());
    }
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

HMODULE UploadPageFixture::s_module = nullptr;
GetReaderFn UploadPageFixture::s_getReader = nullptr;

void UploadPageFixture::LoadPlugin(const wchar_t* pstrFixture)
{
    // The first plug-in stays for the whole process: a later call returns here even when it names
    // another fixture.
    if (s_getReader != nullptr) return;
    const std::wstring dll = TestUtil::FolderFromEnvironment(L"QUILL_FIXTURES") + L"\\" + pstrFixture + L"\\Quillbox.dll";
    // Kept loaded for the whole run: DuiLib's resource path follows this module.
    PluginLibrary plugin = PluginLibrary::FromPath(dll);
    s_getReader = plugin.GetReaderEntry();
    // Gives up ownership of the module, so the handle outlives the local PluginLibrary.
    s_module = plugin.Release();
    ASSERT_NE(s_module, nullptr);
    ASSERT_NE(s_getReader, nullptr);
}

void UploadPageFixture::SetUp()
{
    // A failed ASSERT in LoadPlugin leaves only that function, so the check is repeated here to
    // stop each test.
    ASSERT_NE(s_getReader, nullptr);
    m_strStore = m_root / L"store";
    m_strLocal = m_root / L"用户文件";
    for (const std::wstring& folder : {m_strStore + L"\\activities", m_strStore + L"\\files", m_strLocal})
        fs::create_directories(fs::path(folder));
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", m_strStore.c_str());
}

void UploadPageFixture::ReleaseAll()
{
    for (IReader* reader : m_readers) reader->Release();
    // Emptying the list makes a second call harmless, as when a test calls CloseAll and TearDown
    // does so again.
    m_readers.clear();
    m_hWindow = nullptr;
}

void UploadPageFixture::CloseAll()
{
    ReleaseAll();
    // Windows need messages to finish closing, so the wait pumps them instead of sleeping.
    EXPECT_TRUE(TestDriver::PumpUntil([] { return TestDriver::FindWindowWithControl(L"MustUpload") == nullptr; }))
        << "a window outlived its reader";
}

void UploadPageFixture::TearDown()
{
    // Pending answers go first, then the windows, and the store variable is cleared only after the
    // wait for those windows.
    TestDriver::CancelAnswers();
    CloseAll();
    ::SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
}

void UploadPageFixture::WriteActivity(int nNumber, const std::string& json) const
{
    WriteText(StorePath(L"activities\\" + std::to_wstring(nNumber) + L".json"), json);
}

HWND UploadPageFixture::Open(int nNumber)
{
    IReader* reader = s_getReader();
    // Recorded before ShowActivity, so that a reader whose activity fails to open is released too.
    m_readers.push_back(reader);
    // Forgets the former window, so a failed open can't leave lookups pointing at it.
    m_hWindow = nullptr;
    if (!reader->ShowActivity(L"host", 0, std::to_wstring(nNumber).c_str())) return nullptr;
    TestDriver::PumpUntil([this] {
        m_hWindow = TestDriver::FindWindowWithControl(L"MustUpload");
        // The button's bar is always shown: once it has a place, the page is laid out.
        CControlUI* pStart = m_hWindow ? TestDriver::FindControl(m_hWindow, L"StartUpdate") : nullptr;
        CControlUI* pBar = pStart ? pStart->GetParent() : nullptr;
        return pBar != nullptr && pBar->GetPos().right > 0;
    });
    TestDriver::PumpPending();
    return m_hWindow;
}

CControlUI* UploadPageFixture::Control(LPCTSTR pstrName) const
{
    return m_hWindow ? TestDriver::FindControl(m_hWindow, pstrName) : nullptr;
}

std::wstring UploadPageFixture::TextOf(LPCTSTR pstrName) const
{
    CControlUI* pControl = Control(pstrName);
    // The marker tells a control that isn't there from one with an empty text.
    return pControl ? std::wstring(pControl->GetText().GetData()) : L"<missing>";
}

CControlUI* UploadPageFixture::Row(LPCTSTR pstrList, int nRow) const
{
    CControlUI* pList = Control(pstrList);
    // GetInterface gives null when the control is no container, which ends in a null row like a
    // missing list.
    auto* pContainer = pList ? static_cast<CContainerUI*>(pList->GetInterface(L"Container")) : nullptr;
    return pContainer ? pContainer->GetItemAt(nRow) : nullptr;
}

std::vector<RowView> UploadPageFixture::Rows(LPCTSTR pstrList) const
{
    std::vector<RowView> rows;
    for (int i = 0;; ++i) {
        // GetItemAt returns null past the last item, which ends the loop. A missing list therefore
        // gives no rows, the same as an empty one.
        CControlUI* pItem = Row(pstrList, i);
        if (pItem == nullptr) break;
        auto* pRow = static_cast<CContainerUI*>(pItem->GetInterface(L"Container"));
        RowView view;
        view.enabled = pItem->IsEnabled();
        CContainerUI* pActions = TestDriver::RowActions(pItem);
        // The row's direct children supply the labels, except the actions container, whose own
        // children supply the button names below.
        for (int j = 0; pRow != nullptr && j < pRow->GetCount(); ++j) {
            if (pRow->GetItemAt(j) != pActions) view.labels.push_back(pRow->GetItemAt(j)->GetText().GetData());
        }
        for (int k = 0; pActions != nullptr && k < pActions->GetCount(); ++k)
            view.buttons.push_back(pActions->GetItemAt(k)->GetName().GetData());
        rows.push_back(view);
    }
    return rows;
}

CControlUI* UploadPageFixture::Button(LPCTSTR pstrList, int nRow, LPCTSTR pstrName) const
{
    CContainerUI* pActions = TestDriver::RowActions(Row(pstrList, nRow));
    for (int k = 0; pActions != nullptr && k < pActions->GetCount(); ++k) {
        if (pActions->GetItemAt(k)->GetName() == pstrName) return pActions->GetItemAt(k);
    }
    return nullptr;
}

namespace {

// Answers every message box of ours that comes up while it lives, noting its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int nAnswer)
        : m_steps([this, nAnswer] {
              const TestDriver::WindowPredicate isBox = TestDriver::IsMessageBox();
              for (HWND h : TestDriver::TopLevelWindows()) {
                  // The insert comes last, so a box that is not yet visible or enabled isn't
                  // marked and gets its turn on a later step. Once marked, a window is not
                  // answered twice.
                  if (!::IsWindowVisible(h) || !::IsWindowEnabled(h) || !isBox(h) || !m_answered.insert(h).second) continue;
                  TestDriver::AnswerMessageBox(nAnswer, &m_seen)(h);
                  ++m_nBoxes;
              }
              // Not finished after any number of boxes: the steps go on until this object is
              // destroyed.
              return false;
          })
    {
    }
    std::vector<std::wstring> Seen() const { return m_seen; }
    int Boxes() const { return m_nBoxes; }
    // Counts disabled boxes too, so a wait on it doesn't end while a box is merely unable to take
    // input.
    bool IsBoxOpen() const
    {
        const TestDriver::WindowPredicate isBox = TestDriver::IsMessageBox();
        for (HWND h : TestDriver::TopLevelWindows())
            if (::IsWindowVisible(h) && isBox(h)) return true;
        return false;
    }

private:
    std::vector<std::wstring> m_seen;
    std::set<HWND> m_answered;
    int m_nBoxes = 0;
    // Declared last: the members its callback uses are built before it and destroyed after it.
    ModalSteps m_steps;
};

} // namespace

std::vector<std::wstring> UploadPageFixture::Click(CControlUI* pControl, int nAnswer)
{
    BoxAnswerer boxes(nAnswer);
    EXPECT_TRUE(TestDriver::Click(pControl)) << "nothing to click";
    // The click may return while a box is still up or closing, so the texts are read only once
    // none is open.
    TestDriver::PumpUntil([&] { return !boxes.IsBoxOpen(); }, 3000);
    return boxes.Seen();
}

std::vector<std::wstring> UploadPageFixture::ClickDuringTransfer(CControlUI* pFirst, CControlUI* pSecond, bool& bDuring,
                                                                 int nAnswer)
{
    BoxAnswerer boxes(nAnswer);
    bool bPressed = false;
    bDuring = false;
    // Works in two stages: one step posts the press once a progress window is up, and a later step
    // notes whether that window is still there.
    ModalSteps second([&] {
        const bool bRunning = TestDriver::FindWindowWithControl(L"progress") != nullptr;
        if (!bPressed) {
            // Without a second control this step never finishes; the wait below then runs out and
            // bDuring stays false.
            if (!bRunning || pSecond == nullptr) return false;
            // Posted, as the mouse does: handled by the progress window's loop.
            const RECT rc = pSecond->GetPos();
            // The middle of the button, x in the low word and y in the high one: edges at 10 and
            // 50 give 30.
            const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            const HWND hWnd = pSecond->GetManager()->GetPaintWindow();
            ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, at);
            ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::PostMessageW(hWnd, WM_LBUTTONUP, 0, at);
            bPressed = true;
            return false;
        }
        // A timer ticks only once the posted input has been handled.
        bDuring = bRunning;
        return true;
    });
    EXPECT_TRUE(TestDriver::Click(pFirst)) << "nothing to click";
    TestDriver::PumpUntil([&] { return !boxes.IsBoxOpen() && second.Done(); }, 5000);
    return boxes.Seen();
}

void UploadPageFixture::SetTransferDelay(int nMs) const
{
    // Replaces the whole settings file, so other settings written before are lost. A delay of 200
    // is stored as {"transferDelayMs": 200}.
    WriteText(StorePath(L"settings.json"), "{\"transferDelayMs\": " + std::to_string(nMs) + "}");
}

std::vector<std::wstring> UploadPageFixture::ClickAndChoose(CControlUI* pButton, const std::vector<std::wstring>& paths)
{
    BoxAnswerer boxes(SMB_OK);
    size_t nNext = 0;
    int nBoxesBefore = 0;
    // Unsigned like GetTickCount, so the elapsed time stays right when the counter wraps: typed at
    // 0xFFFFFF00 and read at 0x100 gives 512 ms.
    DWORD nTypedAt = 0;
    bool bWaiting = false;
    ModalSteps dialog([&] {
        HWND h = TestDriver::FindFileDialog();
        // A disabled dialog has a modal box in front of it, so typing waits until that box is
        // gone.
        if (h == nullptr || !::IsWindowEnabled(h) || boxes.IsBoxOpen()) return false;
        // A typed pick is settled when its box was answered, or after a while without one
        // (the dialog went into a typed folder instead).
        if (bWaiting && boxes.Boxes() == nBoxesBefore && ::GetTickCount() - nTypedAt < 1500) return false;
        bWaiting = false;
        // Reached only while the dialog is still open after the last path, as when that pick was
        // refused; an accepted pick has closed it already.
        if (nNext == paths.size()) {
            TestDriver::CancelFileDialog()(h);
            return true;
        }
        // Taken before typing, so that a box brought by this very pick makes the count differ and
        // settles it.
        nBoxesBefore = boxes.Boxes();
        // A failed attempt leaves nNext alone, and the same path is tried again on the next step.
        if (!TestDriver::TypeFileNameAndOpen(h, paths[nNext])) return false;
        ++nNext;
        nTypedAt = ::GetTickCount();
        bWaiting = true;
        return false;
    }, 20);
    EXPECT_TRUE(TestDriver::Click(pButton)) << "nothing to click";
    TestDriver::PumpUntil([&] { return !boxes.IsBoxOpen() && TestDriver::FindFileDialog() == nullptr; }, 5000);
    return boxes.Seen();
}

std::vector<std::wstring> UploadPageFixture::Drop(CControlUI* pControl, const std::vector<std::wstring>& paths)
{
    if (pControl == nullptr) {
        // Reports the failure without an ASSERT, which could not return the vector this function
        // owes its caller.
        ADD_FAILURE() << "nothing to drop on";
        return {};
    }
    const RECT rc = pControl->GetPos();
    // Starts at 1 for the extra null that ends the list, and each path adds its own: lengths 3 and
    // 5 need 1 + 4 + 6 = 11 characters.
    size_t nChars = 1;
    for (const std::wstring& path : paths) nChars += path.size() + 1;
    HGLOBAL hDrop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + nChars * sizeof(wchar_t));
    auto* pFiles = static_cast<DROPFILES*>(::GlobalLock(hDrop));
    // Offset from the start of the structure to the first path, which follows it directly.
    pFiles->pFiles = sizeof(DROPFILES);
    pFiles->pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // The point is in client coordinates, which is what GetPos gives for a control.
    pFiles->fNC = FALSE;
    pFiles->fWide = TRUE;
    auto* pText = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(pFiles) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        std::copy(path.begin(), path.end(), pText);
        // Steps over the terminator that GMEM_ZEROINIT has already put there; the last path is
        // followed by a second zero.
        pText += path.size() + 1;
    }
    ::GlobalUnlock(hDrop);
    // Must exist before the message is sent, because SendMessage returns only after the window has
    // handled the drop, boxes included.
    BoxAnswerer boxes(SMB_OK);
    // The window owns the drop from here and gives it back with DragFinish, as for the shell's.
    ::SendMessageW(pControl->GetManager()->GetPaintWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
    TestDriver::PumpUntil([&] { return !boxes.IsBoxOpen(); }, 3000);
    TestDriver::PumpPending();
    return boxes.Seen();
}

std::wstring UploadPageFixture::UserFile(const std::wstring& name, __int64 nSize) const
{
    const std::wstring path = m_strLocal + L"\\" + name;
    // Large files only need their length, so from 4096 bytes on no content is written. Smaller
    // ones are filled with 'u', 64 of them by default.
    if (nSize >= 4096) {
        EXPECT_TRUE(TestUtil::CreateSparseFile(path, nSize));
    } else {
        WriteText(path, std::string(static_cast<size_t>(nSize), 'u'));
    }
    return path;
}

} // namespace UploadTest
