/*
 * Drives the real folder picker and checks what OpenSelPathDialog returns, writes to the buffer
 * and does to its owner window. The call blocks while the picker is open, so a PickerAnswer is set
 * up beforehand to act on it; the apartment test instead opens the picker on a second thread and
 * answers from the first. The fixture gives each of its tests a temporary folder with one
 * subfolder, a visible owner and a buffer with known content.
 */
#include "BaseLib/BaseLib.h"
#include "FolderPickerAnswer.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <string>

namespace {

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_owner.Reset(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(m_owner);
        CreateDirectoryW((m_temp / L"选择").c_str(), nullptr);
        // A known text in the buffer lets the cancel test prove that nothing was written.
        wcscpy(m_szFolder, L"untouched");
    }

    TempFolder m_temp;
    Handles::unique_hwnd m_owner;
    wchar_t m_szFolder[260];
};

} // namespace

TEST_F(FolderDialogTest, CancelGivesFalseAndRestoresTheOwner)
{
    HWND owner = m_owner.Get();
    HWND pickerOwner = nullptr;
    bool ownerDisabled = false;
    std::wstring title;
    // The lambda captures locals by reference, so they are declared before the answer and outlive
    // it.
    PickerAnswer answer([&](HWND picker) {
        pickerOwner = GetWindow(picker, GW_OWNER);
        ownerDisabled = !IsWindowEnabled(owner);
        title = Text(picker);
        PickerAnswer::Cancel(picker);
    });
    EXPECT_FALSE(OpenSelPathDialog(m_szFolder, owner, m_temp.Path().c_str(), L"选择文件路径"));
    // Without an answer the captured values would still be their initial ones and the checks below
    // would say nothing.
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(pickerOwner, owner);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(title, L"选择文件路径");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_STREQ(m_szFolder, L"untouched");
}

TEST_F(FolderDialogTest, ChoosingAFolderGivesItsPath)
{
    // The relative answer is resolved against the start folder, which shows it was applied.
    struct Case { std::wstring typed; };
    const Case cases[] = {{m_temp / L"选择"}, {L"选择"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset for each case, so the second cannot pass on the path left by the first.
        wcscpy(m_szFolder, L"untouched");
        PickerAnswer answer([&](HWND picker) { PickerAnswer::Choose(picker, c.typed); });
        ASSERT_TRUE(OpenSelPathDialog(m_szFolder, m_owner.Get(), m_temp.Path().c_str(), L"选择文件路径"));
        EXPECT_EQ(_wcsicmp(m_szFolder, (m_temp / L"选择").c_str()), 0) << m_szFolder;
    }
}

namespace {

// Carries results from the worker to the test, which reads them only after the thread has ended.
// E_FAIL remains where a step was never reached.
struct MtaRun {
    wchar_t m_szFolder[260] = {};
    bool m_bResult = false;
    HRESULT m_hrInit = E_FAIL;
    HRESULT m_hrAfter = E_FAIL;
};

DWORD WINAPI PickInMultithreadedApartment(LPVOID parameter)
{
    auto* run = static_cast<MtaRun*>(parameter);
    run->m_hrInit = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    run->m_bResult = OpenSelPathDialog(run->m_szFolder, nullptr, nullptr, L"MTA");
    // S_FALSE: the apartment the thread chose is still there.
    run->m_hrAfter = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE counts as success and adds a reference too, so both initialisations need their own
    // CoUninitialize.
    if (SUCCEEDED(run->m_hrAfter)) CoUninitialize();
    if (SUCCEEDED(run->m_hrInit)) CoUninitialize();
    return 0;
}

} // namespace

TEST_F(FolderDialogTest, WorksOnAThreadAlreadyInTheMultithreadedApartment)
{
    MtaRun run;
    Handles::unique_handle thread(ST_CreateThread(nullptr, 0, PickInMultithreadedApartment, &run, 0, nullptr));
    ASSERT_TRUE(thread);
    bool answered = false;
    // Up to 600 waits of 50 ms, about 30 seconds, so a picker that never appears fails the test
    // and does not hang it.
    for (int waited = 0; waited < 600 && WaitForSingleObject(thread.Get(), 50) == WAIT_TIMEOUT; ++waited) {
        HWND picker = answered ? nullptr : PickerAnswer::FindPicker();
        if (picker) {
            PickerAnswer::Choose(picker, m_temp / L"选择");
            answered = true;
        }
    }
    ASSERT_EQ(WaitForSingleObject(thread.Get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(run.m_hrInit, S_OK);
    EXPECT_EQ(run.m_hrAfter, S_FALSE);
    EXPECT_TRUE(run.m_bResult);
    EXPECT_EQ(_wcsicmp(run.m_szFolder, (m_temp / L"选择").c_str()), 0) << run.m_szFolder;
}

TEST(FolderDialog, NoBufferGivesFalseWithoutADialog)
{
    // No answer is prepared here, so a picker that did open would block the test.
    EXPECT_FALSE(OpenSelPathDialog(nullptr, nullptr, nullptr, L"never shown"));
}
