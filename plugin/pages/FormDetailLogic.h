#pragma once
#include "DuiLib/UIlib.h"
#include "pages/IPage.h"
#include <memory>
#include <vector>

class CActivityInfo;
class CFormFileInfo;
class IPageHost;
class FormDetail;

// The form page: one FormDetail row per form of the activity in PlayerTables, BtnUpload to
// report every filled form at once, and the area reupall that offers to report the forms again
// once everything has been reported. Two requirements switch it: type 100 allows reporting
// again, type 101 replaces the rows' own report buttons by BtnUpload.
class FormDetailLogic : public DuiLib::CVerticalLayoutUI, public IPage {
public:
    explicit FormDetailLogic(IPageHost& host);
    ~FormDetailLogic() override;

    // The page table's entry.
    static std::unique_ptr<IPage> Create(IPageHost& host);

    DuiLib::CControlUI* GetControl() override { return this; }
    int GetCompletionState() override;
    void OnClosing() override;
    void DoInit() override;

    // Fills reupall with a red notice and a button, when reporting again is allowed.
    void ShowReReportNotice(LPCTSTR pstrText, LPCTSTR pstrButtonText, LPCTSTR pstrButtonName);
    // ShowReReportNotice with the page's own texts and the refill button.
    void ShowReReportNotice();
    // Reports every enabled filled row not reported yet; true when the report succeeded.
    [[nodiscard]] bool ReportAll();
    bool OnPageButtonEvent(void* pEvent);

    // For the rows.
    IPageHost& GetHost() const { return m_host; }
    CActivityInfo* GetActivity() const { return m_pActivity; }
    bool IsReReport() const { return m_bReReport; }
    bool IsReportEach() const { return m_bReportEach; }

private:
    bool ApplyRequirement(int nType, LPCTSTR pstrParams);
    void FillRows();
    void Refill(DuiLib::CControlUI* pSender);
    std::vector<std::unique_ptr<CFormFileInfo>> CollectRefillForms() const;
    FormDetail* RowAt(int nIndex) const;
    // An enabled row whose form is not reported yet: the page-wide report has work.
    bool HasReportableRows() const;
    // A running transfer holds the record of a row.
    bool IsAnyRowBusy() const;

    IPageHost& m_host;
    CActivityInfo* m_pActivity;   // the host's record, never changed here
    bool m_bReReport = false;
    bool m_bReportEach = true;
    DuiLib::CListUI* m_pList = nullptr;         // PlayerTables, in the page's tree
    DuiLib::CButtonUI* m_pReportAll = nullptr;  // BtnUpload, in the page's tree
};
