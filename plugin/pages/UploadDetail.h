#pragma once
#include "CustomUI/ListHorizontalElement.h"
#include "data/CUploadFileInfo.h"
#include "DuiLib/UIlib.h"
#include "reader/ChannelRef.h"
#include "pages/UploadChoice.h"
#include <memory>
#include <optional>

class IChannelProxy;
class UploadForTax;

// The states of an upload record.
enum UploadState : int {
    kUploadNotSent = 0,
    kUploadSent = 1,
    // Any other value: the service's data for the file were wrong.
};

// One row of MustUpload: a file that a requirement asks for by name and types. The user
// picks (or drops) a local file for it; the row uploads it on its own or leaves that to the
// page's batch, shows the uploaded file (fetching it back when the local copy is gone) and
// reports the file and its state to the channel service. It works on its own copy of the
// record and its own channel library.
class UploadDetail : public CustomUI::ListHorizontalElement {
public:
    UploadDetail(UploadForTax* pPage, const CUploadFileInfo* pSource);
    ~UploadDetail() override;

    LPVOID GetInterface(LPCTSTR pstrName) override; // "UploadDetail"
    void SetEnabled(bool bEnable = true) override;

    // State, information and path labels and the buttons from the record.
    void RefreshState();
    // SaveUploadFile for a chosen file, then UpdateFileState.
    void UpdateFile();
    bool OnActionEvent(void* pEvent);

    // A file dropped on the row: taken as a pick when the row offers "选择文件" and the file
    // passes the checks. False when the row takes no pick now (the drop goes elsewhere).
    bool DropFile(const CUploadChoice& choice);

    CUploadFileInfo& GetInfo() { return m_info; }
    bool IsFileReady() const { return m_bFileReady; }

private:
    void SelectFile();
    void TakeChoice(const CUploadChoice& choice);
    void UploadOne();
    void ShellOpen();
    bool OffersPick() const;
    void AddButton(LPCTSTR pstrCaption, LPCTSTR pstrName);
    void ShowPath(LPCTSTR pstrText);
    void ShowRepick();

    ChannelRef m_pChannelDll;               // the row's own reference
    IChannelProxy* m_pProxy = nullptr;  // m_pChannelDll's
    UploadForTax* m_pPage;              // owns the list that holds the row
    CUploadFileInfo m_info;
    DuiLib::CLabelUI* m_pNameLabel = nullptr;
    DuiLib::CLabelUI* m_pTypesLabel = nullptr;
    DuiLib::CLabelUI* m_pStateLabel = nullptr;
    DuiLib::CLabelUI* m_pInfoLabel = nullptr;
    DuiLib::CLabelUI* m_pPathLabel = nullptr;
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
    bool m_bFileReady = false;
    // The service's file name for the record could not be used: "查看" has nothing to fetch.
    bool m_bNameRefused = false;
    // A new file picked for an uploaded row: m_info keeps the uploaded file, as the service
    // does, until this one is uploaded.
    std::optional<CUploadChoice> m_repick;
};
