#pragma once
// A file the user chose for an upload row, from the open-file dialog or dropped from the
// shell, and the one place where such a choice is checked and written into a record.
#include "BaseLib/CTString.h"
#include <windows.h>

class CActivityInfo;
class CModalOwner;
class CUploadFileInfo;

struct CUploadChoice {
    BaseLib::CTString strPath;      // the full path as chosen
    BaseLib::CTString strFolder;    // its folder, without a trailing separator
    BaseLib::CTString strFileName;  // its name with the extension
    BaseLib::CTString strExt;       // the extension without its dot; empty when there is none

    // Splits a full path; false (and the choice unchanged) when it has no folder part or a
    // folder too long for the record.
    [[nodiscard]] bool SetPath(const wchar_t* pstrPath);
    // Folder, name and extension into the record; its state stays as it is.
    void ApplyTo(CUploadFileInfo& info) const;
};

// How a row's dialog is set up.
struct CUploadPickSetup {
    const CUploadFileInfo* pRequired = nullptr;  // a required file: its name and type are checked
    const wchar_t* pstrFilterName = nullptr;     // BuildFileFilter's name
    const wchar_t* pstrFilterTypes = nullptr;    // BuildFileFilter's types
    const wchar_t* pstrInitialName = nullptr;    // shown in the name field at first
    bool bMustExist = false;                     // the required rows' stricter flags
};

// Runs the open-file dialog, owned by owner, with the choice checks as its hook; true and
// the choice when the user chose a file that passed them. An owner that may show nothing
// more gets no dialog, and one that started closing while it ran gets no choice.
[[nodiscard]] bool PickUploadFile(const CUploadPickSetup& setup, CUploadChoice& choice, const CModalOwner& owner);

// The dialog hook's checks, with their messages owned by owner, for a file that did not come
// through the dialog (dropped on a row). True when the file may be taken.
[[nodiscard]] bool CheckDroppedFile(const CUploadChoice& choice, const CUploadFileInfo* pRequired,
                                    const CModalOwner& owner);

// A row's record as the service gave it: a file name the file system cannot be given is
// emptied (it would be joined to the folder, tested and opened) and the answer is true.
bool RefuseServiceFileName(CUploadFileInfo& info, const wchar_t* pstrTag);

// True when a regular file (not a folder) exists at folder joined with name; false for an
// empty name, which would name the folder itself.
[[nodiscard]] bool UploadFileExists(const wchar_t* pstrFolder, const wchar_t* pstrName);

// Uploads the one record behind the progress window, owned by owner, with the activity's
// context; true when the channel service took it. A record busy in another transfer, or an
// owner that may show nothing more, sends nothing (false).
[[nodiscard]] bool UploadOneFile(CUploadFileInfo& info, const CActivityInfo& activity, const CModalOwner& owner);

// "查看" of an uploaded file: fetches it back first when its local copy is gone, then opens
// it the one safe way, every window and box owned by owner. bNameRefused tells that the
// service's name for the record was refused when its row was made (RefuseServiceFileName),
// so nothing is fetched; it is set when the service names the fetched file so. A name
// refused for good shows kInvalidFileNameText (trying again cannot help), a failed fetch
// pstrFetchFailed. False when nothing could be opened.
bool OpenUploadedFile(CUploadFileInfo& info, const CActivityInfo& activity, const wchar_t* pstrFetchFailed,
                      bool& bNameRefused, const CModalOwner& owner);

// Message texts the upload rows and the page share.
extern const wchar_t kUploadFailedText[];     // "上传失败，请重试"
extern const wchar_t kAlreadyAddedText[];     // "文件已添加，不能重复添加"
