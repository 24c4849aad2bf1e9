#pragma once
// The checks on a file the user picks for upload: the dialog's filter, and the hook that
// refuses a pick (with a message) before the dialog accepts it.
#include "BaseLib/CTString.h"
#include "CustomUI/FileDlgEvent.h"

class CModalOwner;
class CUploadFileInfo;

// The largest file one pick may give is one byte below this.
constexpr __int64 kUploadFileLimit = 10 * 1024 * 1024;

// The file dialog's filter for the accepted types (comma-separated) and, for a required
// file, its name: "*.pdf;*.doc|report.pdf;report.doc;||". An empty name or "*" lists any
// name with an accepted extension.
BaseLib::CTString BuildFileFilter(const wchar_t* pstrName, const wchar_t* pstrTypes);

// Whether a file name (with the extension given apart, without its dot) answers the record:
// the extension occurs in the record's types (an empty one always does) and the name before
// its first dot is the record's display name, unless that is "*".
bool NameAndTypeMatch(const wchar_t* pstrFileName, const wchar_t* pstrExt, const CUploadFileInfo* pInfo);

class LimiteFileSize : public CustomUI::FileDlgEvent {
public:
    // pInfo: the required file the pick is for (not owned), or null for a free pick, which
    // is checked for its size only.
    explicit LimiteFileSize(const CUploadFileInfo* pInfo = nullptr) : m_pInfo(pInfo) {}

    bool OnInitDone(HWND hDialog) override;
    bool OnFileOk(OFNOTIFYW* pNotify) override;

    // The checks, also for a file that comes some other way (dropped on a row): the file is
    // there and not a folder, its size, then (for a required file) its name and type. Shows
    // the message of the first that fails, owned by owner, and answers false.
    [[nodiscard]] bool CheckChoice(const wchar_t* pstrPath, const wchar_t* pstrFileName,
                                   const wchar_t* pstrExt, const CModalOwner& owner) const;

private:
    const CUploadFileInfo* m_pInfo;
};
