#pragma once
#include "CustomUI/CustomUIApi.h"
#include "CustomUI/IExtCallBack.h"
#include "DuiLib/UIlib.h"
#include <memory>

// Messages that the container's own cells post to the window that hosts it. The window hands
// each one back with QueryEventTag and FireEvent, and does not in read-only mode, so a form
// shown read-only never changes. wParam names the container, lParam the cell.
constexpr UINT WM_FORM_VALUECHANGED = 0x541; // a cell's text or choice changed
constexpr UINT WM_FORM_CELLLEFT = 0x542;     // the focus left a cell
constexpr UINT WM_FORM_GROUPCOMMAND = 0x543; // a line group's "add line" or "remove line"

// The code FireEvent takes with each message.
enum FormEventCode {
    FormEventCellLeft = 1,     // with WM_FORM_CELLLEFT: the value is checked and shown formatted
    FormEventGroupCommand = 2, // with WM_FORM_GROUPCOMMAND: a line is added or removed
    FormEventValueChanged = 3, // with WM_FORM_VALUECHANGED: the value is taken, formulas follow
};

// ShowForm's kinds.
enum FormShowKind {
    FormShowNew = 1,  // a new form: the definition's defaults
    FormShowData = 2, // the values of a saved data file
};

// SetFileForm's code: bits saying what Save writes besides each entered value.
enum FormFileForm {
    FormFileEmptyValues = 0x1, // also fields left empty
    FormFileLabels = 0x2,      // each value's label, type and line number, for a reader without the definition
    FormFileComputed = 0x4,    // the computed fields' values
    FormFileAll = 0x7,
    FormFileDefault = FormFileLabels | FormFileComputed, // 6, what the editing window asks for
};

// A DuiLib container that shows one form (template "form.cll" with its definition
// "form-definition.xml") laid out like the paper form, and edits it: one in-place editor
// moves to the focused cell, Tab and Shift+Tab walk the cells, computed lines follow each
// change. A template or data file that cannot be shown gives a message inside the form area.
// UI thread only, like every control.
class CUSTOMUI_API CFormContainer : public DuiLib::CVerticalLayoutUI, public DuiLib::IMessageFilterUI {
public:
    CFormContainer();
    ~CFormContainer() override;

    LPCTSTR GetClass() const override;                  // "FormContainerUI"
    LPVOID GetInterface(LPCTSTR pstrName) override;     // "FormContainer"

    // The host's callback; borrowed, may be null (names then resolve against the template's folder).
    void Init(IExtCallBack* pCallBack);
    // Values of the fields bound to the account and to the tenant (read only in the form).
    void SetAccount(LPCTSTR pstrAccount);
    void SetTenant(LPCTSTR pstrTenant);
    // Loads the template, its definition and (kind 2) the data file, and shows the form.
    // A data path that names the definition or the template starts from the defaults in
    // either kind. False, with the message shown in the form area, when anything is wrong.
    bool ShowForm(LPCTSTR pstrTemplatePath, int nKind, LPCTSTR pstrDataPath);
    void SetFormReadOnly(bool bReadOnly = true);
    bool IsFormReadOnly() const;
    // What Save writes (FormFileForm bits); false and unchanged for other bits.
    bool SetFileForm(int nCode);
    int GetFileForm() const;
    // True when every value keeps its field's rules and the form's rules. Otherwise false,
    // strMessage lists the first problems one a line ("第5行 营业成本: ..."), and the first
    // bad cell takes the focus.
    bool Validate(DuiLib::CDuiString& strMessage);
    // Writes the data file (atomically) and answers its full path: the data file that was
    // shown, or a new file in the form folder for a new form. Empty on failure
    // (GetErrorText says why); the template and the definition are never written.
    DuiLib::CDuiString Save();
    // The target of a message that this container's cells posted (WM_FORM_*), or null when
    // the message is not this container's or its cell is gone.
    LPVOID QueryEventTag(WPARAM wParam, LPARAM lParam);
    // Acts on a message handed back by the window; nCode is its FormEventCode. False when the
    // tag does not match the words or the form is read-only.
    bool FireEvent(LPVOID pTag, WPARAM wParam, LPARAM lParam, int nCode);

    // The form's state, for hosts and tests.
    bool IsFormLoaded() const;
    DuiLib::CDuiString GetErrorText() const;
    DuiLib::CDuiString GetFormTitle() const;
    // The text a field shows (row: the line of its group, from 0; -1 outside groups).
    DuiLib::CDuiString GetFieldText(LPCTSTR pstrFieldId, int nRow = -1) const;
    // The cell control that shows a field, or null.
    DuiLib::CControlUI* FindFieldCell(LPCTSTR pstrFieldId, int nRow = -1) const;
    int GetGroupRowCount(LPCTSTR pstrGroupId) const;
    // The native edit window of the in-place editor (null until a cell is edited).
    HWND GetEditorWindow() const;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetManager(DuiLib::CPaintManagerUI* pManager, DuiLib::CControlUI* pParent, bool bInit = true) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};
