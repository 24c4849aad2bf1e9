#pragma once
#include <windows.h>
#include <commdlg.h>

namespace CustomUI {

// The caller's hook into a CFileDialog. The dialog calls it from inside its modal loop, on
// the thread that called DoModal; the hook lives at least as long as the dialog runs.
// The order of the operations is a binary contract with the plug-in: keep it.
class FileDlgEvent {
public:
    // Called once, when the dialog has been built and before the user can act in it, with
    // the dialog's own window (for example to place it or to change its texts). False
    // closes the dialog at once, as if the user had cancelled it.
    virtual bool OnInitDone(HWND hDialog) = 0;

    // Called when the user confirms a choice. The notification's lpOFN holds the chosen
    // file (lpstrFile, lpstrFileTitle, nFileOffset, nFileExtension). False refuses the
    // choice: the dialog stays open with the chosen name still in its name field.
    virtual bool OnFileOk(OFNOTIFYW* pNotify) = 0;

    virtual ~FileDlgEvent() = default;
};

} // namespace CustomUI
