#pragma once
// Drives windows of the calling (UI) thread as a user would: finds controls by name, clicks
// them with real mouse messages, answers modal windows from inside their loops, and waits
// for conditions by pumping messages, never by sleeping blindly.
#include <DuiLib/UIlib.h>
#include "CRenderedImage.h"
#include "WindowWatch.h"
#include <functional>
#include <string>
#include <vector>

namespace TestDriver {

// Pumps this thread's messages until pred() holds or the time is up; answers pred().
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 5000);
// Handles what is queued now (and what that posts) without waiting.
void PumpPending();

// Top-level windows of this process, created by any of its threads.
std::vector<HWND> TopLevelWindows();
// The first visible top-level window of ours whose skin has a control of that name.
HWND FindWindowWithControl(LPCTSTR name);
DuiLib::CControlUI* FindControl(HWND hWnd, LPCTSTR name);
// Searches every window of the process.
DuiLib::CControlUI* FindControl(LPCTSTR name);
// The container of a list row's last column, where the row keeps its action links and
// buttons; null when the row has no columns or the last one holds no controls.
DuiLib::CContainerUI* RowActions(DuiLib::CControlUI* pRow);

// Mouse move, press and release at the centre of the control (sent to its window), then pumps.
// False when the control is missing, hidden or has no position.
bool Click(DuiLib::CControlUI* pControl);
bool Click(HWND hWnd, LPCTSTR name);
bool Click(LPCTSTR name);
bool ClickAt(HWND hWnd, POINT pt);
// Press at one point, release at another.
bool Drag(HWND hWnd, POINT from, POINT to);

using WindowAction = std::function<void(HWND)>;

// Waits (on a thread timer, so it runs inside whatever modal loop is running) for a visible,
// enabled top-level window matching pred, and runs action on it once. The owners of a running
// modal window are disabled, so the innermost modal window is the one found. Answers queue
// up and are used in order.
void AnswerNextWindow(WindowPredicate pred, WindowAction action, DWORD timeoutMs = 10000);
// True once every queued answer has been used; false when one timed out.
bool AllAnswered();
int PendingAnswers();
void CancelAnswers();
// Runs open, which shows a modal window matching pred, and answers that window with action,
// expecting it owned by hOwner, which takes no input while it runs and takes input again
// once it is gone.
void ExpectOwnedModal(HWND hOwner, WindowPredicate pred, WindowAction action, const std::function<bool()>& open);

// Predicates: our skinned window with a control of that name; a system dialog (#32770) or
// any window with a child button of that text.
WindowPredicate HasControl(LPCTSTR name);
WindowPredicate IsSystemDialog();
WindowPredicate HasButtonText(LPCTSTR text);
// Actions: click our control; press a dialog button by id (IDOK, IDYES...) or by its text;
// close with WM_CLOSE.
WindowAction ClickControl(LPCTSTR name);
WindowAction PressButton(int id);
WindowAction PressButtonWithText(LPCTSTR text);
WindowAction CloseWindow();

// The message box of the message box library (SMessageBoxEx) and the text it shows.
WindowPredicate IsMessageBox();
std::wstring MessageBoxText(HWND hBox);
// Notes the box's text in pSeen (when not null) and answers it with result (SMB_OK,
// SMB_YES, SMB_NO), as a click on that button does.
WindowAction AnswerMessageBox(int result, std::vector<std::wstring>* pSeen = nullptr);

// The system's file dialog (open or save, explorer style or not) of this process: a visible
// dialog with a file-name field. FindFileDialog also finds one disabled by a box it shows.
WindowPredicate IsFileDialog();
HWND FindFileDialog();
// The text of the dialog's file-name field.
std::wstring FileDialogName(HWND hDialog);
// Types path into the dialog's file-name field and presses its open (or save) button, as
// a user does. The press is posted: what it starts (the hook, a box of the hook) runs in
// the dialog's own loop after the action has returned.
bool TypeFileNameAndOpen(HWND hDialog, const std::wstring& path);
WindowAction ChooseFile(const std::wstring& path);
// Presses the dialog's cancel button.
WindowAction CancelFileDialog();

// Paints the client area (WM_PRINTCLIENT) into a 32-bit bitmap.
CRenderedImage Render(HWND hWnd);

} // namespace TestDriver
