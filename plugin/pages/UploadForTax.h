#pragma once
#include "DuiLib/UIlib.h"
#include "BaseLib/CTString.h"
#include "pages/IPage.h"
#include "pages/UploadRequirements.h"
#include "window/IFileDropTarget.h"
#include <memory>
#include <vector>

class CActivityInfo;
class CUploadFileInfo;
class IPageHost;
class ManSelectDetail;
class UploadDetail;

// The upload page: MustUpload holds one UploadDetail per file a requirement asks for by
// name; ReadyUpload holds the files picked freely under the free-upload requirement (one
// ManSelectDetail per recorded file and an empty slot while there is room), described by
// ReadyArea. StartUpdate uploads every required file in one batch; once everything is
// uploaded, reupall may offer to upload the required files again. Requirement type 100
// allows that, type 101 replaces the rows' own upload buttons by StartUpdate.
// Files dropped from the shell on a required row or on the free list count as picked.
class UploadForTax : public DuiLib::CVerticalLayoutUI, public IPage, public IFileDropTarget {
public:
    explicit UploadForTax(IPageHost& host);
    ~UploadForTax() override;

    // The page table's entry.
    static std::unique_ptr<IPage> Create(IPageHost& host);

    DuiLib::CControlUI* GetControl() override { return this; }
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void DoInit() override;
    // Over the enabled required rows: kCompletionAllDone when there are none or all are
    // uploaded, kCompletionNothing when none is, kCompletionPartly otherwise.
    int GetCompletionState() override;
    // The rows reported every change when it happened: nothing is left to do.
    void OnClosing() override {}

    bool OnFilesDropped(POINT pt, const std::vector<BaseLib::CTString>& paths) override;

    // The delegate on StartUpdate and Reselect.
    bool OnPageButtonEvent(void* pEvent);

    // For the rows.
    IPageHost& GetHost() const { return m_host; }
    const CActivityInfo* GetActivity() const { return m_pActivity; }
    int GetFreeRequirementId() const { return m_requirements.GetFreeRequirementId(); }
    const BaseLib::CTString& GetFreeExt() const { return m_requirements.GetFreeExt(); }
    bool IsReUpload() const { return m_requirements.IsReUpload(); }
    bool IsUploadEach() const { return m_requirements.IsUploadEach(); }
    // An empty free row at the end while there are fewer free rows than allowed.
    void AddEmptySlot();
    // False when another free row shows the same file path (compared as the file system
    // does: full paths, case ignored) or there is no free list.
    [[nodiscard]] bool IsPathUnique(LPCTSTR pstrPath, const ManSelectDetail* pRow) const;
    // Takes the free row out of its list (it is disposed of once the current event is
    // over); brings back an empty slot when every other free row holds a file.
    void RemoveRow(ManSelectDetail* pRow);

    // Every required row the batch would send has its file; otherwise says so (no message
    // when the page lacks its list or button).
    [[nodiscard]] bool CheckAllAdded();

private:
    void FillMustUpload();
    void FillReadyUpload();
    void ShowReadyArea();
    void ShowReUploadNotice();
    void StartUpdate(DuiLib::CControlUI* pSender);
    void Reselect(DuiLib::CControlUI* pSender);
    std::vector<std::unique_ptr<CUploadFileInfo>> CollectReuploadCopies() const;
    int FindRequirementType(int nRequirementId) const;
    UploadDetail* RequiredRowAt(int nIndex) const;
    std::vector<UploadDetail*> AllRequiredRows() const;
    // The enabled required rows not uploaded yet: what a batch sends.
    std::vector<UploadDetail*> BatchRows() const;
    static bool IsAnyRowBusy(const std::vector<UploadDetail*>& rows);
    ManSelectDetail* FreeRowAt(int nIndex) const;
    ManSelectDetail* EmptySlot() const;
    void UpdateListLayout(DuiLib::CListUI* pList);
    void FitListsToRows();
    void DropOnFreeList(const std::vector<BaseLib::CTString>& paths);

    IPageHost& m_host;
    CActivityInfo* m_pActivity;        // the window's record; not owned, never changed here
    UploadRequirements m_requirements;
    DuiLib::CListUI* m_pMustUpload = nullptr;    // in the page's tree
    DuiLib::CListUI* m_pReadyUpload = nullptr;   // in the page's tree, or null
    DuiLib::CButtonUI* m_pStartUpdate = nullptr; // in the page's tree
};
