#pragma once
#include "CustomUI/ListHorizontalElement.h"
#include "data/CFormFileInfo.h"
#include "DuiLib/UIlib.h"
#include "reader/ChannelRef.h"
#include <memory>

class CModalOwner;
class FormDetailLogic;
class IChannelProxy;

// The states of a form record.
enum FormState : int {
    kFormNotFilled = 0,
    kFormFilled = 1,   // filled, not reported
    kFormReported = 2,
};

// One row of the form page: a form with its state, its report information and the actions
// its state allows. It opens the editing window, reports its form, fetches the data of a
// reported form before showing it, and tells the channel service where the data file lies.
// It works on its own copy of the form record and its own channel library.
class FormDetail : public CustomUI::ListHorizontalElement {
public:
    FormDetail(FormDetailLogic* pPage, const CFormFileInfo* pSource);
    ~FormDetail() override;

    LPVOID GetInterface(LPCTSTR pstrName) override; // "FormDetail"
    void SetEnabled(bool bEnable = true) override;

    // State text, information text, buttons and enabled state from the record; then UpdateFile.
    void RefreshState();
    // SaveFormFile and UpdateFileState for a data file that exists.
    void UpdateFile();
    void ReportOne();
    bool OnActionEvent(void* pEvent);

    // The row's own record; the page reads and changes it.
    CFormFileInfo& GetInfo() { return m_info; }

    // The name that follows the last separator of path; empty for an existing folder.
    static BaseLib::CTString FileNamePart(LPCTSTR pstrPath);
    // Whether the form's template and definition are both files in the folder.
    static bool TemplateFilesExist(LPCTSTR pstrFolder);

private:
    void AddButtons();
    void OnUpload();
    void OpenEditor(int nMode);
    void LookUp();
    // DownloadForm for a reported form whose data is missing; says why when it fails.
    [[nodiscard]] bool FetchData(const CModalOwner& owner);
    BaseLib::CTString DataPath() const;

    ChannelRef m_pChannelDll;                 // the row's own reference
    IChannelProxy* m_pProxy = nullptr;    // m_pChannelDll's
    CFormFileInfo m_info;
    FormDetailLogic* m_pPage;          // owns the list that holds the row
    DuiLib::CLabelUI* m_pNameLabel = nullptr;
    DuiLib::CLabelUI* m_pStateLabel = nullptr;
    DuiLib::CLabelUI* m_pInfoLabel = nullptr;
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
};
