/*
 * Runs ProgressWindow against test channel libraries and checks its result, 1 for success and 2
 * otherwise, along with the calls that reached the channel. RunModal shows the bar and has a
 * worker load LinkAgent.dll from the folder of DllModule's module, make the call and post the
 * outcome back. Because RunModal blocks, ModalSteps acts from inside its loop, and m_hRelease or a
 * delay holds the channel call long enough to do so. RecordingControl sets the answers and logs
 * the calls; ScriptedProxy puts the proxy in this executable so that it can throw.
 */
#include "TestUtil.h"
#include "ModalSteps.h"
#include "RecordingControl.h"
#include "TestChannel.h"
#include "UniqueHandle.h"
#include "data/Records.h"
#include "dialogs/ProgressWindow.h"
#include "reader/DllModule.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace DuiLib;

namespace {

using TestUtil::WaitUntil;

// A held channel call gives up after this long, so a window that fails to wait for it ends
// the test with a failure instead of a hang.
constexpr DWORD kHoldLimitMs = 10000;

// For a root of C:/fix and the name "recording" the result is C:\fix\recording. Backslashes matter
// because module lookups by path should not be given forward slashes. With the variable unset the
// root is empty, and the path falls on the root of the current drive.
std::wstring FixtureFolder(const wchar_t* name)
{
    wchar_t root[MAX_PATH] = {};
    GetEnvironmentVariableW(L"QUILL_FIXTURES", root, MAX_PATH);
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW((std::wstring(root) + L"\\" + name).c_str(), MAX_PATH, full, nullptr);
    for (wchar_t* p = full; *p; ++p) {
        if (*p == L'/') *p = L'\\';
    }
    return full;
}

bool IsLoaded(const std::wstring& path)
{
    HMODULE module = nullptr;
    // Asks without taking a reference, so polling does not itself keep the library loaded.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &module) != FALSE;
}

CProgressUI* ProgressBar(HWND window)
{
    CControlUI* control = TestDriver::FindControl(window, L"progress");
    return control && _wcsicmp(control->GetClass(), L"ProgressUI") == 0 ? static_cast<CProgressUI*>(control) : nullptr;
}

// Calls Event directly, so a test can drive many timer ticks without waiting for the real timer.
void SendBarEvent(CProgressUI* bar, int type)
{
    TEventUI event;
    event.Type = type;
    event.pSender = bar;
    event.dwTimestamp = GetTickCount();
    bar->Event(event);
}

void Prepare(CFileInfo& record, int id, const wchar_t* name)
{
    record.m_nId = id;
    record.m_strFileName = name;
}

// The plug-in's module is the recording channel's own file, so the worker loads the very
// library the test controls.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = FixtureFolder(L"recording");
        ASSERT_TRUE(m_channel.Load(m_strFolder)) << "no recording channel in " << std::string(m_strFolder.begin(), m_strFolder.end());
        m_channel.Reset();
        // GetModuleHandleW finds only loaded modules, so this has to follow m_channel.Load. The
        // handle is what leads the worker to this folder.
        DllModule::Instance().SetModule(GetModuleHandleW((m_strFolder + L"\\LinkAgent.dll").c_str()));
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        CPaintManagerUI::SetResourcePath((m_strFolder + L"\\skin").c_str());
        // Manual reset: once set it stays set for every later wait, so a test that holds a second
        // call must reset it first.
        m_hRelease.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        Prepare(m_download, 7, L"补丁.pdf");
        Prepare(m_form, 8, L"报表.xml");
        Prepare(m_upload, 9, L"资料.pdf");
    }
    void TearDown() override
    {
        // Lets go of a channel call that a failed test may have left waiting.
        SetEvent(m_hRelease.Get());
        DllModule::Instance().SetModule(nullptr);
    }

    std::wstring m_strFolder;
    RecordingControl m_channel;
    Handles::unique_handle m_hRelease;
    CDownLoadFileInfo m_download;
    CFormFileInfo m_form;
    CUploadFileInfo m_upload;
};

TEST_F(ProgressWindowTest, CallsOnlyTheFirstOperationThatApplies)
{
    CUploadFileInfo batchUpload;
    CFormFileInfo batchForm;
    Prepare(batchUpload, 21, L"上传.pdf");
    Prepare(batchForm, 31, L"表.xml");
    auto fillBoth = [&](ProgressWindow& window) {
        window.m_lstUploadBatch.Add(&batchUpload);
        window.m_lstFormBatch.Add(&batchForm);
    };
    const struct {
        const char* what;
        // A factory, so that each window is built after the channel log is cleared and can be
        // destroyed before the log is read.
        std::function<std::unique_ptr<ProgressWindow>()> make;
        bool channelAnswer;
        int result;
        // Compared whole, so a second, unwanted call fails the case; an empty string means no call
        // at all.
        const wchar_t* calls;
    } cases[] = {
        {"download record and list entries (owned in this mode)",
         [&] {
             // Built for a single record, the window deletes the entries of its lists, so these
             // are heap objects. In report mode it does not, which is why the other cases can add
             // stack records.
             auto window = std::make_unique<ProgressWindow>(&m_download, 33);
             window->m_lstUploadBatch.Add(new CUploadFileInfo);
             window->m_lstFormBatch.Add(new CFormFileInfo);
             return window;
         },
         true, 1, L"DownloadFile({7,\"补丁.pdf\"},33)"},
        {"form record", [&] { return std::make_unique<ProgressWindow>(&m_form, 34); }, true, 1,
         L"DownloadForm({8,\"报表.xml\"},34)"},
        {"uploaded record", [&] { return std::make_unique<ProgressWindow>(&m_upload, 35); }, true, 1,
         L"DownloadUploadFile({9,\"资料.pdf\"},35)"},
        {"report with both lists",
         [&] {
             auto window = std::make_unique<ProgressWindow>(5, L"某公司", 36);
             fillBoth(*window);
             return window;
         },
         true, 1, L"UploadFiles(5,\"某公司\",[{21,\"上传.pdf\"}],36)"},
        {"report with forms only",
         [&] {
             auto window = std::make_unique<ProgressWindow>(5, L"某公司", 37);
             window->m_lstFormBatch.Add(&batchForm);
             return window;
         },
         true, 1, L"ReportForms(5,\"某公司\",[{31,\"表.xml\"}],37)"},
        {"report listing one record twice is still one transfer",
         [&] {
             // The busy check works by record, so the same record twice in one batch must not make
             // the transfer refuse itself.
             auto window = std::make_unique<ProgressWindow>(5, L"某公司", 36);
             window->m_lstUploadBatch.Add(&batchUpload);
             window->m_lstUploadBatch.Add(&batchUpload);
             return window;
         },
         true, 1, L"UploadFiles(5,\"某公司\",[{21,\"上传.pdf\"},{21,\"上传.pdf\"}],36)"},
        {"report with both lists empty", [&] { return std::make_unique<ProgressWindow>(5, L"某公司", 38); },
         true, 2, L""},
        {"channel answers false", [&] { return std::make_unique<ProgressWindow>(&m_download, 39); }, false, 2,
         L"DownloadFile({7,\"补丁.pdf\"},39)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_channel.Reset();
        // Every operation gets the same answer, so a wrong choice would still give the right
        // result and only show up in the log.
        for (const wchar_t* op : {L"DownloadFile", L"DownloadForm", L"DownloadUploadFile", L"UploadFiles", L"ReportForms"})
            m_channel.SetResult(op, c.channelAnswer);
        {
            std::unique_ptr<ProgressWindow> window = c.make();
            EXPECT_EQ(window->RunModal(), c.result);
            EXPECT_GE(window->GetCloseDelayMs(), 0.0);
        }
        EXPECT_EQ(m_channel.Calls(), c.calls);
    }
    // The batch records belong to the caller: the report windows did not delete them.
    EXPECT_STREQ(batchUpload.m_strFileName, L"上传.pdf");
    EXPECT_STREQ(batchForm.m_strFileName, L"表.xml");
}

TEST_F(ProgressWindowTest, WorkerHandsTheChannelTheCallersRecords)
{
    ProgressWindow window(5, L"某公司", 36);
    window.m_lstUploadBatch.Add(&m_upload);
    ASSERT_EQ(window.RunModal(), 1);
    // Compares addresses: the channel gets the window's list itself for a batch and the caller's
    // record for a download, so what the channel writes there reaches the caller.
    EXPECT_EQ(m_channel.LastRecord(L"UploadFiles"), &window.m_lstUploadBatch);

    ProgressWindow download(&m_download, 33);
    ASSERT_EQ(download.RunModal(), 1);
    EXPECT_EQ(m_channel.LastRecord(L"DownloadFile"), &m_download);
}

TEST_F(ProgressWindowTest, WindowNeverRunCallsNothingAndRunsAtMostOnce)
{
    { ProgressWindow unused(&m_download, 33); }
    EXPECT_EQ(m_channel.Calls(), L"");

    ProgressWindow window(&m_download, 33);
    EXPECT_EQ(window.RunModal(), 1);
    EXPECT_EQ(window.RunModal(), 2);
    EXPECT_EQ(m_channel.CallCount(L"DownloadFile"), 1);
}

TEST_F(ProgressWindowTest, TransferShorterThanATickClosesBeforeTheBarMoves)
{
    m_channel.SetDelay(L"DownloadFile", 200);
    int seenValue = -1;
    bool sawWindow = false;
    ModalSteps watch([&] {
        HWND window = TestDriver::FindWindowWithControl(L"progress");
        if (CProgressUI* bar = window ? ProgressBar(window) : nullptr) {
            sawWindow = true;
            seenValue = std::max(seenValue, bar->GetValue());
        }
        return false;
    });
    const DWORD start = GetTickCount();
    ProgressWindow window(&m_download, 33);
    EXPECT_EQ(window.RunModal(), 1);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(seenValue, 0);
    // The limits surround the 200 ms delay: 190 allows for the coarse steps of GetTickCount, and
    // 450 stays below the 500 ms tick, so the worker's post and not the timer must have closed the
    // window.
    EXPECT_GE(elapsed, 190u);
    EXPECT_LT(elapsed, 450u);
    EXPECT_FALSE(IsWindow(window.GetHWND()));
}

TEST_F(ProgressWindowTest, BarClimbsOnItsTimerAndWrapsFromFullToEmpty)
{
    // Holds the call until m_hRelease is set, at most 10 seconds, so the window stays up for the
    // steps.
    m_channel.SetDelay(L"DownloadFile", kHoldLimitMs, m_hRelease.Get());
    const DWORD start = GetTickCount();
    DWORD firstTick = 0;
    std::vector<int> afterFull;
    int valueAfterMouse = -1;
    ModalSteps steps([&] {
        HWND window = TestDriver::FindWindowWithControl(L"progress");
        CProgressUI* bar = window ? ProgressBar(window) : nullptr;
        if (!bar) return false;
        if (bar->GetValue() == 0) return false;   // waiting for the window's own 500 ms timer
        firstTick = GetTickCount() - start;
        EXPECT_EQ(bar->GetMaxValue(), 100);
        // A tick is expected to add 1, so a bar at 1 needs 99 more; the limit of 200 ends the loop
        // if the bar stops climbing.
        for (int i = 0; i < 200 && bar->GetValue() < 100; ++i) SendBarEvent(bar, UIEVENT_TIMER);
        SendBarEvent(bar, UIEVENT_MOUSEMOVE);
        valueAfterMouse = bar->GetValue();
        // From 100 a tick goes to 0 and the next to 1, which is the {0, 1} expected below; the
        // mouse event before must leave 100 alone.
        SendBarEvent(bar, UIEVENT_TIMER);
        afterFull.push_back(bar->GetValue());
        SendBarEvent(bar, UIEVENT_TIMER);
        afterFull.push_back(bar->GetValue());
        SetEvent(m_hRelease.Get());
        return true;
    });
    ProgressWindow window(&m_download, 33);
    EXPECT_EQ(window.RunModal(), 1);
    ASSERT_TRUE(steps.Done());
    EXPECT_GE(firstTick, 450u);
    EXPECT_EQ(valueAfterMouse, 100);
    EXPECT_EQ(afterFull, (std::vector<int>{0, 1}));
}

TEST_F(ProgressWindowTest, CloseRequestsAreIgnoredUntilTheWorkerHasPosted)
{
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "transfer succeeds" : "transfer fails");
        m_channel.Reset();
        // In the second round the event is still set from the first and would let the call through
        // at once.
        ResetEvent(m_hRelease.Get());
        m_channel.SetResult(L"DownloadFile", answer);
        m_channel.SetDelay(L"DownloadFile", kHoldLimitMs, m_hRelease.Get());
        HWND requested = nullptr;
        int ticksAfterRequests = 0;
        bool stillOpen = false;
        ModalSteps steps([&] {
            if (!requested) {
                HWND window = TestDriver::FindWindowWithControl(L"progress");
                if (!window || m_channel.CallCount(L"DownloadFile") == 0) return false;
                // Every way a user or the system asks a window to close; WM_CLOSE even with
                // the success code.
                requested = window;
                // If this close got through, its 1 would be taken for success, which the failing
                // round would show as 1 instead of 2.
                PostMessageW(window, WM_CLOSE, 1, 0);
                SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
                // Bit 29 says that Alt is held, which makes this Alt+F4.
                PostMessageW(window, WM_SYSKEYDOWN, VK_F4, 1 << 29);
                return false;
            }
            stillOpen = IsWindow(requested) && IsWindowVisible(requested);
            // Waits for ten ticks, about 100 ms, so that the posted requests have been handled. If
            // the window has gone, the step falls through, releases the worker and leaves
            // stillOpen false for the check.
            if (stillOpen && ++ticksAfterRequests < 10) return false;
            SetEvent(m_hRelease.Get());
            return true;
        });
        ProgressWindow window(&m_download, 33);
        EXPECT_EQ(window.RunModal(), answer ? 1 : 2);
        EXPECT_TRUE(steps.Done());
        EXPECT_TRUE(stillOpen);
    }
}

TEST_F(ProgressWindowTest, QuitDuringATransferWaitsForItsResultAndKeepsTheQuit)
{
    // The host's loop is ending: the modal loop gives up at once, but the result must still
    // be the worker's, and no window may be left behind that reaches the window object.
    m_channel.SetDelay(L"DownloadFile", 300);
    ModalSteps steps([&] {
        if (!TestDriver::FindWindowWithControl(L"progress") || m_channel.CallCount(L"DownloadFile") == 0) return false;
        PostQuitMessage(7);
        return true;
    });
    {
        ProgressWindow window(&m_download, 33);
        // The quit ends the modal loop well before the 300 ms are over, so 1 can only come from
        // waiting for the worker.
        EXPECT_EQ(window.RunModal(), 1);
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(TestDriver::FindWindowWithControl(L"progress"));
    }
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

struct HeldCall {
    void* pRecord;
    HANDLE hRelease;
};

bool HoldOneRecord(const wchar_t*, void* record, void* context)
{
    auto* held = static_cast<HeldCall*>(context);
    // Blocks the worker only for the chosen record, and for 10 seconds at most. For UploadFiles
    // that "record" is the address of the batch list.
    if (record == held->pRecord) WaitForSingleObject(held->hRelease, kHoldLimitMs);
    return true;
}

TEST_F(ProgressWindowTest, RecordsOfARunningTransferAreRefusedToASecondOne)
{
    CUploadFileInfo second;
    Prepare(second, 22, L"二.pdf");
    ProgressWindow batch(5, L"某公司", 36);
    batch.m_lstUploadBatch.Add(&m_upload);
    batch.m_lstUploadBatch.Add(&second);
    HeldCall held{&batch.m_lstUploadBatch, m_hRelease.Get()};
    m_channel.SetHook(L"UploadFiles", &HoldOneRecord, &held);

    std::vector<int> results;
    bool busyDuring = false;
    ModalSteps steps([&] {
        if (m_channel.CallCount(L"UploadFiles") == 0) return false;
        busyDuring = ProgressWindow::IsRecordBusy(&m_upload) && ProgressWindow::IsRecordBusy(&second) &&
                     !ProgressWindow::IsRecordBusy(&m_download);
        // Asks for a different operation on a record of the running batch; it is still refused,
        // since a record is busy whatever the operation. These windows run nested loops inside the
        // step, which ModalSteps guards against re-entry.
        ProgressWindow fetchBack(&second, 36);
        results.push_back(fetchBack.RunModal());
        ProgressWindow again(5, L"某公司", 36);
        again.m_lstUploadBatch.Add(&m_upload);
        results.push_back(again.RunModal());
        // A record nobody holds still runs, while the first transfer goes on.
        ProgressWindow other(&m_download, 36);
        results.push_back(other.RunModal());
        SetEvent(m_hRelease.Get());
        return true;
    });
    EXPECT_EQ(batch.RunModal(), 1);
    ASSERT_TRUE(steps.Done());
    EXPECT_TRUE(busyDuring);
    // fetchBack and again are refused with 2, while other runs to 1; the log below confirms that
    // the refused ones never reached the channel.
    EXPECT_EQ(results, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(m_channel.Calls(),
              L"UploadFiles(5,\"某公司\",[{9,\"资料.pdf\"},{22,\"二.pdf\"}],36)\n"
              L"DownloadFile({7,\"补丁.pdf\"},36)");
    EXPECT_FALSE(ProgressWindow::IsRecordBusy(&m_upload));
    EXPECT_FALSE(ProgressWindow::IsRecordBusy(&second));

    ProgressWindow later(&second, 36);
    EXPECT_EQ(later.RunModal(), 1);
}

struct ApartmentProbe {
    HRESULT hr = E_FAIL;
    DWORD thread = 0;
};

bool ProbeApartment(const wchar_t*, void*, void* context)
{
    auto* probe = static_cast<ApartmentProbe*>(context);
    probe->thread = GetCurrentThreadId();
    // On a thread already in this mode the call gives S_FALSE, on an uninitialised one S_OK and in
    // a multithreaded apartment RPC_E_CHANGED_MODE, so the code tells how the worker was set up.
    probe->hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(probe->hr)) CoUninitialize();
    return true;
}

TEST_F(ProgressWindowTest, ChannelIsCalledOnAWorkerInASingleThreadedApartment)
{
    ApartmentProbe probe;
    m_channel.SetHook(L"DownloadFile", &ProbeApartment, &probe);
    ProgressWindow window(&m_download, 33);
    EXPECT_EQ(window.RunModal(), 1);
    EXPECT_EQ(probe.hr, S_FALSE);   // S_FALSE: already initialised in this very mode
    EXPECT_NE(probe.thread, 0u);
    EXPECT_NE(probe.thread, GetCurrentThreadId());
}

TEST(ProgressWindowChannel, MissingLibraryOrExportGivesTwo)
{
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    const std::wstring noExport = FixtureFolder(L"noexport") + L"\\LinkAgent.dll";
    // Kept for the whole test, because the second case hands its bare handle to DllModule.
    Handles::unique_hmodule anchor = Handles::LoadLibraryBeside(noExport.c_str());
    ASSERT_TRUE(anchor);
    const struct {
        const char* what;
        HMODULE module;
    } cases[] = {
        // The system folder has no LinkAgent.dll.
        {"no library", GetModuleHandleW(L"kernel32.dll")},
        {"no GetChannelProxy", anchor.Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DllModule::Instance().SetModule(c.module);
        CDownLoadFileInfo record;
        ProgressWindow window(&record, 33);
        EXPECT_EQ(window.RunModal(), 2);
    }
    // Cleared before anchor unloads the library, so no stale handle stays in the singleton.
    DllModule::Instance().SetModule(nullptr);
}

// A proxy of this executable, behind the forwarding LinkAgent.dll.
class ScriptedProxy : public TestChannel {
public:
    // Must be set before the window runs, since calling an empty std::function throws and would
    // look like a failing channel.
    std::function<bool()> m_answer;
    bool DownloadFile(CDownLoadFileInfo*, int) override { return m_answer(); }
};

TEST(ProgressWindowChannel, ExceptionGivesTwoAndTheLibraryIsReleased)
{
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    const std::wstring path = FixtureFolder(L"forwarding") + L"\\LinkAgent.dll";
    const struct {
        const char* what;
        std::function<bool()> answer;
        int result;
    } cases[] = {
        {"throws", []() -> bool { throw std::runtime_error("channel failed"); }, 2},
        {"throws a non-standard object", []() -> bool { throw 42; }, 2},
        {"answers true", [] { return true; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A library left loaded from elsewhere would make the release check at the end
        // meaningless.
        ASSERT_FALSE(IsLoaded(path));
        {
            Handles::unique_hmodule library = Handles::LoadLibraryBeside(path.c_str());
            ASSERT_TRUE(library);
            auto setProxy = reinterpret_cast<void (*)(IChannelProxy*)>(
                reinterpret_cast<void*>(GetProcAddress(library.Get(), "Forwarding_SetProxy")));
            ASSERT_TRUE(setProxy);
            // Declared after library and before the window, so the window goes first, then the
            // proxy, then the library reference.
            ScriptedProxy proxy;
            proxy.m_answer = c.answer;
            setProxy(&proxy);
            DllModule::Instance().SetModule(library.Get());
            CDownLoadFileInfo record;
            ProgressWindow window(&record, 33);
            EXPECT_EQ(window.RunModal(), c.result);
            DllModule::Instance().SetModule(nullptr);
            setProxy(nullptr);
        }
        // Only the test's own reference was left: the worker gives back the one it took,
        // after its post.
        EXPECT_TRUE(WaitUntil([&] { return !IsLoaded(path); }, 5000));
    }
}

} // namespace
