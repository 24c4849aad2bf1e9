// FormViewer <form folder> [--data name] [--mode fill|modify|view] [--screenshot out.png]
// Opens a form folder (form.cll and form-definition.xml) in the plug-in's own editing window,
// so a form author sees, fills and saves the form without an activity. The account and the
// tenant come from the channel library beside this program, as in the plug-in. With
// --screenshot the window is painted into a PNG file once the form is shown, then closed;
// the exit code is then 3 when the form could not be shown (the picture says why).
#include "CPngWriter.h"
#include "ToolMain.h"
#include "CustomUI/CFormContainer.h"
#include "pages/CVozadizWnd.h"
#include "UniqueHandle.h"
#include <shlwapi.h>
#include <string>

namespace {

struct CFormViewerOptions {
    std::wstring strFolder;
    std::wstring strData;
    std::wstring strScreenshot;
    int nMode = kFormWindowFill;
};

void PrintOut(const std::wstring& text)
{
    ToolMain::Print(STD_OUTPUT_HANDLE, L"FormViewer: " + text + L"\n");
}

void PrintError(const std::wstring& text)
{
    ToolMain::Print(STD_ERROR_HANDLE, L"FormViewer: " + text + L"\n");
}

int Usage(const std::wstring& problem)
{
    PrintError(problem + L"\nusage: FormViewer <form folder> [--data name] [--mode fill|modify|view] [--screenshot out.png]");
    return 2;
}

bool ParseMode(const std::wstring& text, int& nMode)
{
    if (text == L"fill") nMode = kFormWindowFill;
    else if (text == L"modify") nMode = kFormWindowModify;
    else if (text == L"view") nMode = kFormWindowReadOnly;
    else return false;
    return true;
}

// Answers 0 when the options are good, else the exit code after a message.
int ParseOptions(int argc, wchar_t** argv, CFormViewerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (arg == L"--data" && bHasValue) {
            options.strData = argv[++i];
        } else if (arg == L"--mode" && bHasValue) {
            if (!ParseMode(argv[++i], options.nMode)) return Usage(L"--mode takes fill, modify or view");
        } else if (arg == L"--screenshot" && bHasValue) {
            options.strScreenshot = Handles::FullPathOf(argv[++i]);
        } else if (arg.rfind(L"--", 0) == 0) {
            return Usage(L"unknown or incomplete option " + arg);
        } else if (options.strFolder.empty()) {
            options.strFolder = Handles::FullPathOf(arg);
        } else {
            return Usage(L"only one form folder");
        }
    }
    if (options.strFolder.empty() || !::PathIsDirectoryW(options.strFolder.c_str()))
        return Usage(L"no form folder given, or it is not a folder");
    return 0;
}

CFormContainer* FormOf(HWND hWnd)
{
    DuiLib::CPaintManagerUI* pManager = DuiLib::CPaintManagerUI::FromHWND(hWnd);
    DuiLib::CControlUI* pForm = pManager ? pManager->FindControl(L"form") : nullptr;
    return pForm ? static_cast<CFormContainer*>(pForm->GetInterface(L"FormContainer")) : nullptr;
}

bool SavePicture(HWND hWnd, const std::wstring& path)
{
    DuiLib::CPaintManagerUI* pManager = DuiLib::CPaintManagerUI::FromHWND(hWnd);
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    if (pManager == nullptr) return false;
    Handles::unique_hbitmap bitmap = ToolMain::PaintToBitmap(*pManager, rc);
    return bitmap && CPngWriter::Save(bitmap.Get(), path.c_str());
}

// While the window runs modally: once its form is shown (or has said why not), paint it.
struct CScreenshotJob {
    HWND hWnd = nullptr;
    std::wstring strPath;
    DWORD dwStart = 0;
    int nResult = 1;
};
CScreenshotJob g_job;

void CALLBACK ScreenshotTick(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    CFormContainer* pForm = FormOf(g_job.hWnd);
    const bool bReady = pForm != nullptr && (pForm->IsFormLoaded() || !pForm->GetErrorText().IsEmpty());
    const bool bLate = ::GetTickCount() - g_job.dwStart > 10000;
    if (!bReady && !bLate) return;
    ::KillTimer(nullptr, nTimer);
    // One more round of painting, so the cells have their final places.
    ::UpdateWindow(g_job.hWnd);
    if (bReady && SavePicture(g_job.hWnd, g_job.strPath)) {
        PrintOut(g_job.strPath);
        g_job.nResult = 0;
    } else {
        PrintError(L"no picture of the form");
    }
    // The picture then shows why; the exit code tells a script that the form is not right.
    if (pForm != nullptr && !pForm->IsFormLoaded()) {
        PrintError(pForm->GetErrorText().GetData());
        g_job.nResult = 3;
    }
    ::PostMessageW(g_job.hWnd, WM_CLOSE, 0, 0);
}

int RunViewer(const CFormViewerOptions& options)
{
    CVozadizWnd window(options.strFolder.c_str(), options.strData.c_str(), options.nMode);
    if (window.GetHWND() == nullptr) {
        PrintError(L"the editing window could not be built (skin missing?)");
        return 1;
    }
    // The window refuses a data file name that would leave the form folder.
    if (!options.strData.empty() && window.GetDataPath().IsEmpty())
        return Usage(L"--data " + options.strData + L": not the name of a file inside the form folder");
    const bool bScreenshot = !options.strScreenshot.empty();
    if (bScreenshot) {
        g_job = CScreenshotJob{window.GetHWND(), options.strScreenshot, ::GetTickCount(), 1};
        ::SetTimer(nullptr, 0, 100, &ScreenshotTick);
    }
    const UINT nCode = window.ShowModal();
    if (bScreenshot) return g_job.nResult;
    if (nCode == kFormWindowSaved) PrintOut(L"saved " + std::wstring(window.GetDataPath().GetData()));
    else PrintOut(L"closed without saving (" + std::to_wstring(nCode) + L")");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CFormViewerOptions options;
    if (int nCode = ParseOptions(argc, argv, options); nCode != 0) return nCode;
    return ToolMain::Run(L"FormViewer", [&] { return RunViewer(options); });
}
