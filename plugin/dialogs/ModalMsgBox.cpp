/*
 * Shows a modal box about a named file with three outcomes: open it, save it to a chosen folder,
 * or give up. Both ShowFileMessageBox overloads run RunFileMessageBox, which creates the window,
 * blocks in ShowModal and then reads the answer from the box object, not from the loop's return
 * value. Inside the window, initialisation fills the controls, and a click leads to Answer
 * directly or by way of ChooseFolder.
 */
#include "dialogs/ModalMsgBox.h"
#include "window/ControlClass.h"

#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "CustomUI/FileIcon.h"
#include "UniqueHandle.h"
#include "window/PluginControls.h"
#include "window/WindowClasses.h"
#include "window/WindowStyles.h"

using namespace DuiLib;

namespace {

// Runs one box and answers its result and the folder it chose.
int RunFileMessageBox(LPCTSTR pstrName, LPCTSTR pstrFolder, CDuiString& strChosen, const CModalOwner& owner)
{
    // A refusing owner, a failed Create and an exception all answer like the give-up button, so
    // callers have no separate error result to handle.
    if (!owner.MayShow()) return kFileBoxGiveUp;
    try {
        BaseLib::CTString description;
        description.Format(L"{p}{c #4291b4}名称：{/c}%s{/p}", pstrName ? pstrName : L"");
        ModalMsgBox box(pstrName, description, pstrFolder);
        if (!box.Create(owner.Get(), L"文件", kFileBoxWindowStyle, kPluginWindowExStyle, 0, 0, 0, 0, nullptr)) {
            CLog::Instance()->LogEx(CLog::kLevel, L"ShowFileMessageBox", __LINE__, L"window not created (error %lu)",
                                    GetLastError());
            return kFileBoxGiveUp;
        }
        box.CenterWindow();
        box.ShowModal();
        // The loop ended without the window (a WM_QUIT): nobody answered, and the window
        // must not outlive the object its procedure reaches.
        if (::IsWindow(box.GetHWND())) {
            Handles::DestroyWindowHandle(box.GetHWND());
            return kFileBoxGiveUp;
        }
        const int result = box.GetAnswer();
        if (result == kFileBoxSaveAs) strChosen = box.GetChosenFolder();
        return result;
    } catch (...) {
        return kFileBoxGiveUp;
    }
}

} // namespace

int ShowFileMessageBox(LPCTSTR pstrName, BaseLib::CTString& strFolder, const CModalOwner& owner)
{
    // The choice arrives in a separate string, so strFolder, which also supplies the start folder,
    // stays as it was for the other results.
    CDuiString chosen;
    const int result = RunFileMessageBox(pstrName, strFolder, chosen, owner);
    if (result == kFileBoxSaveAs) strFolder = chosen.GetData();
    return result;
}

int ShowFileMessageBox(LPCTSTR pstrName, CDuiString& strFolder, const CModalOwner& owner)
{
    CDuiString chosen;
    const int result = RunFileMessageBox(pstrName, strFolder, chosen, owner);
    if (result == kFileBoxSaveAs) strFolder = chosen;
    return result;
}

// The members hold their own copies of the texts, and a null pointer becomes an empty text.
ModalMsgBox::ModalMsgBox(LPCTSTR pstrShownName, LPCTSTR pstrDescription, LPCTSTR pstrStartFolder)
    : m_strShownName(pstrShownName ? pstrShownName : L""),
      m_strDescription(pstrDescription ? pstrDescription : L""),
      m_strStartFolder(pstrStartFolder ? pstrStartFolder : L"")
{
}

ModalMsgBox::~ModalMsgBox() = default;

LPCTSTR ModalMsgBox::GetWindowClassName() const
{
    return kFileMessageBoxClass;
}

void ModalMsgBox::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
}

CDuiString ModalMsgBox::GetSkinFolder()
{
    return L"skin";
}

CDuiString ModalMsgBox::GetSkinFile()
{
    return L"Quillbox/FileMsgBox.xml";
}

CControlUI* ModalMsgBox::CreateControl(LPCTSTR pstrClass)
{
    // The plug-in's own controls are tried first; a null answer passes the class name on to
    // DuiLib's base.
    if (CControlUI* pControl = CreatePluginControl(pstrClass)) return pControl;
    return WindowImplBase::CreateControl(pstrClass);
}

void ModalMsgBox::Notify(TNotifyUI& msg)
{
    // Handled here alone; the base gets the other notifications and routes clicks to OnClick.
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        OnWindowInit();
        return;
    }
    WindowImplBase::Notify(msg);
}

void ModalMsgBox::OnWindowInit()
{
    if (CControlUI* pTitle = m_PaintManager.FindControl(L"title")) {
        // Shows the caption given to Create. At most 255 characters fit beside the terminating
        // null, and with no caption the skin's own title text stays.
        wchar_t caption[256] = {};
        if (::GetWindowTextW(m_hWnd, caption, 256) > 0) pTitle->SetText(caption);
    }
    CControlUI* pFile = m_PaintManager.FindControl(L"file");
    // The skin decides what kind of control "file" is, so its class is checked before the
    // static_cast, which checks nothing itself.
    if (HasClass(pFile, L"CustomUI::FileIcon")) {
        auto* pIcon = static_cast<CustomUI::FileIcon*>(pFile);
        pIcon->SetFileInfo(m_strShownName, false);
        pIcon->SetText(m_strDescription);
    }
}

void ModalMsgBox::OnClick(TNotifyUI& msg)
{
    if (!msg.pSender) return;
    // Buttons are recognised by their names in the skin, so renaming one there cuts it off from
    // its action; an unknown name does nothing.
    const CDuiString name = msg.pSender->GetName();
    if (name == L"close" || name == L"cancel") {
        Answer(kFileBoxGiveUp);
    } else if (name == L"saveas") {
        ChooseFolder();
    } else if (name == L"ok") {
        Answer(kFileBoxOpen);
    }
}

void ModalMsgBox::Answer(int nAnswer)
{
    // RunFileMessageBox reads this member after the loop. It starts as kFileBoxGiveUp, so a close
    // that bypasses this method counts as giving up.
    m_nAnswer = nAnswer;
    Close(nAnswer);
}

// A cancelled choice leaves the box open, so the user can still press another button.
void ModalMsgBox::ChooseFolder()
{
    wchar_t folder[260] = {};
    if (!OpenSelPathDialog(folder, m_hWnd, m_strStartFolder, L"选择文件路径")) return;
    // Kept in the object because RunFileMessageBox fetches it only after the window has closed.
    m_strChosenFolder = folder;
    Answer(kFileBoxSaveAs);
}
