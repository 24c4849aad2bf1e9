#pragma once
// The steps that the tax-patch rows and the feedback rows share for a file they fetch from
// the channel service into the record's folder and then open: whether it is there, the
// question before a download, the transfer, the opening, and the state column and links.
#include "DuiLib/UIlib.h"

class CDownLoadFileInfo;
class CModalOwner;
struct CRowStyle;

class DownloadSteps {
public:
    // Link names of the rows.
    static const wchar_t kOpenLink[];      // "open"
    static const wchar_t kDownloadLink[];  // "down"

    // A transfer of this record runs already (the row's link was used again from inside the
    // progress window's loop): the row skips its action.
    [[nodiscard]] static bool IsBusy(const CDownLoadFileInfo& info);

    // The file is in the record's folder. A name from the service that is not a plain file
    // name (IsServiceFileName) is never looked up: such a record counts as missing.
    [[nodiscard]] static bool IsPresent(const CDownLoadFileInfo& info);

    // Every window these steps show is owned by the row's activity window (owner).

    // The file message box for the file shown as pstrShownName: kFileBoxOpen, kFileBoxSaveAs
    // (the chosen folder then replaces the record's, for this and every later action) or
    // kFileBoxGiveUp.
    [[nodiscard]] static int Choose(CDownLoadFileInfo& info, LPCTSTR pstrShownName, const CModalOwner& owner);

    // DownloadFile behind the progress window; true on success. Shows "下载失败，请重试" on
    // failure. A record whose name is not a plain file name fails without a transfer, so the
    // service never writes outside the record's folder; since trying again cannot help, it
    // says that the file name is not valid instead.
    [[nodiscard]] static bool Fetch(CDownLoadFileInfo& info, int nContextCode, const CModalOwner& owner);

    // Opens the record's file through OpenServiceFile; true when it was opened.
    [[nodiscard]] static bool Open(const CDownLoadFileInfo& info, const CModalOwner& owner);

    // "已下载" for 1, "未下载" for 0, null (leave the column) for any other state.
    static LPCTSTR StateText(int nState);

    // A row's labels and links.
    struct CRowView {
        DuiLib::CLabelUI* pNameLabel;
        DuiLib::CLabelUI* pStateLabel;
        DuiLib::CLabelUI* pInfoLabel;
        DuiLib::CHorizontalLayoutUI* pActionLayout;
    };

    // Shows the record in the row: the name, the state text (kept for another state), the
    // information, and the links: while the activity is valid "打开" / "open" for state 1 or
    // "下载" / "down" for state 0, none otherwise.
    static void ShowRecord(const CRowView& row, LPCTSTR pstrName, const CDownLoadFileInfo& info, bool bValid,
                           const CRowStyle& style, const DuiLib::CDelegateBase& delegate);
};
