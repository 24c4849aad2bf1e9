#pragma once
// Asked before a tax-patch or feedback file is downloaded: open it afterwards, keep it in a
// folder the user picks, or give up.
#include "BaseLib/CTString.h"
#include "DuiLib/UIlib.h"
#include "window/ModalOwner.h"

// Results of ShowFileMessageBox.
enum : int {
    kFileBoxOpen = 0,     // "ok": fetch if needed, then open
    kFileBoxSaveAs = 1,   // "saveas" with a folder chosen: the folder was replaced
    kFileBoxGiveUp = 2,   // "close" or "cancel"
};

// Shows one box for the file name, owned by owner; strFolder is where the folder choice starts
// and, for kFileBoxSaveAs only, receives the chosen folder. A box closed without one of its
// buttons (Alt+F4, the system menu, the taskbar, its owner closing, a WM_QUIT) answers
// kFileBoxGiveUp, as does an owner that may show nothing more (no box then).
int ShowFileMessageBox(LPCTSTR pstrName, BaseLib::CTString& strFolder, const CModalOwner& owner = CModalOwner());
int ShowFileMessageBox(LPCTSTR pstrName, DuiLib::CDuiString& strFolder, const CModalOwner& owner = CModalOwner());

class ModalMsgBox : public DuiLib::WindowImplBase {
public:
    ModalMsgBox(LPCTSTR pstrShownName, LPCTSTR pstrDescription, LPCTSTR pstrStartFolder);
    ~ModalMsgBox() override;

    // Empty until "saveas" got a folder.
    const DuiLib::CDuiString& GetChosenFolder() const { return m_strChosenFolder; }
    // The button's result once one closed the box; kFileBoxGiveUp for every other close
    // (Alt+F4, the system menu, the taskbar), whose WM_CLOSE carries 0 like "ok".
    int GetAnswer() const { return m_nAnswer; }

    LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

protected:
    void OnFinalMessage(HWND hWnd) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;

private:
    void OnWindowInit();
    void ChooseFolder();
    void Answer(int nAnswer);

    DuiLib::CDuiString m_strShownName;
    DuiLib::CDuiString m_strDescription;
    DuiLib::CDuiString m_strStartFolder;
    DuiLib::CDuiString m_strChosenFolder;
    int m_nAnswer = kFileBoxGiveUp;
};
