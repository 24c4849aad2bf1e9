#pragma once
#include "CustomUI/ListHorizontalElement.h"
#include "data/CUploadFileInfo.h"
#include "DuiLib/UIlib.h"
#include "reader/ChannelRef.h"
#include <memory>

class IChannelProxy;
class UploadForTax;
struct CUploadChoice;

// One row of ReadyUpload: a file the user picks freely under the free-upload requirement,
// or, without a record, the empty slot in which the next one is added. It uploads its file,
// shows it once uploaded and tells the channel service where the chosen file lies.
class ManSelectDetail : public CustomUI::ListHorizontalElement {
public:
    // pSource null: an empty slot for the page's free-upload requirement.
    ManSelectDetail(UploadForTax* pPage, const CUploadFileInfo* pSource);
    ~ManSelectDetail() override;

    LPVOID GetInterface(LPCTSTR pstrName) override; // "ManSelectDetail"

    void RefreshState();
    bool OnActionEvent(void* pEvent);
    // The path label's text: the chosen file, or empty for an empty slot.
    BaseLib::CTString GetPathText() const;

    // A dropped file for an empty slot, with the checks and messages of a pick. True when
    // the row took it.
    bool DropFile(const CUploadChoice& choice);
    // An empty slot that offers "添加文件".
    bool IsEmptySlot() const;

    CUploadFileInfo& GetInfo() { return m_info; }

private:
    void Append();
    [[nodiscard]] bool TakeChoice(const CUploadChoice& choice);
    void UploadOne();
    void ShellOpen();
    void AddButton(LPCTSTR pstrCaption, LPCTSTR pstrName);
    void ShowPath(LPCTSTR pstrText);

    ChannelRef m_pChannelDll;               // the row's own reference
    IChannelProxy* m_pProxy = nullptr;  // m_pChannelDll's
    DuiLib::CLabelUI* m_pStateLabel = nullptr;
    DuiLib::CLabelUI* m_pInfoLabel = nullptr;
    DuiLib::CLabelUI* m_pPathLabel = nullptr;
    UploadForTax* m_pPage;              // owns the list that holds the row
    DuiLib::CHorizontalLayoutUI* m_pActionLayout = nullptr;
    CUploadFileInfo m_info;
    // The service's file name for the record could not be used: "查看" has nothing to fetch.
    bool m_bNameRefused = false;
};
