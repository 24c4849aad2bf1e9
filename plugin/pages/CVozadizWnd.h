#pragma once
#include "CustomUI/CFormContainer.h"
#include "CustomUI/IExtCallBack.h"
#include "DuiLib/UIlib.h"
#include "window/ModalOwner.h"

// How the editing window shows its form.
enum FormWindowMode : int {
    kFormWindowFill = 1,     // a new form, from the definition's defaults
    kFormWindowModify = 2,   // the saved data, editable
    kFormWindowReadOnly = 3, // the saved data, without the OK button and without input
};

// ShowModal's codes besides those of other ways of closing.
enum FormWindowResult : int {
    kFormWindowSaved = 1,    // OK: the input was checked and saved
    kFormWindowCanceled = 2, // BtnCancel or closebtn
};

// The modal window in which the user fills in, modifies, previews or views one form. It knows
// nothing of activities or form records: it gets a form folder, a data file name and a mode,
// and gives back a close code and the data path (the saved file after OK, else unchanged).
// A form row makes it on its stack, runs ShowModal and reads GetDataPath.
class CVozadizWnd : public DuiLib::WindowImplBase, public IExtCallBack {
public:
    // Creates the window, owned by owner (which takes no input while it runs), and centres
    // it; GetHWND() is null when its skin could not be built or the owner may show nothing
    // more.
    CVozadizWnd(LPCTSTR pstrFolder, LPCTSTR pstrDataFileName, int nMode, const CModalOwner& owner = CModalOwner());
    ~CVozadizWnd() override;
    CVozadizWnd(const CVozadizWnd&) = delete;
    CVozadizWnd& operator=(const CVozadizWnd&) = delete;

    const DuiLib::CDuiString& GetTemplatePath() const { return m_strTemplatePath; }
    const DuiLib::CDuiString& GetDataPath() const { return m_strDataPath; }
    int GetMode() const { return m_nMode; }

    LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

    // Names of the form's own files only: relative, without a drive, a root or "..";
    // anything else leaves strPath empty, which the container takes as a refusal. The data
    // file name given to the constructor is resolved by the same rules.
    void ResolveFilePath(LPCTSTR pstrName, DuiLib::CDuiString& strPath) override;
    void OnContainerNotify(LPVOID pParam) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void OnOk();
    void SetUpForm();
    void ShowFormForMode();

    CFormContainer* m_pForm = nullptr; // owned by the control tree
    DuiLib::CDuiString m_strTemplatePath;
    DuiLib::CDuiString m_strDataPath;
    DuiLib::CDuiString m_strFolder;
    int m_nMode;
};
