#pragma once
// A file the user chose for an upload row, from the open-file dialog or dropped from the
// shell, and the one place where such a choice is checked and written into a record.
#include "BaseLib/CTString.h"
#include <windows.h>

class CActivityInfo;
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

// Runs the open-file dialog with the choice checks as its hook; true and the choice when
// the user chose a file that passed them.
[[nodiscard]] bool PickUploadFile(const CUploadPickSetup& setup, CUploadChoice& choice);

// The dialog hook's checks, with their messages, for a file that did not come through the
// dialog (dropped on a row). True when the file may be taken.
[[nodiscard]] bool CheckDroppedFile(const CUploadChoice& choice, const CUploadFileInfo* pRequired);

// True when a regular file (not a folder) exists at folder joined with name; false for an
// empty name, which would name the folder itself.
[[nodiscard]] bool UploadFileExists(const wchar_t* pstrFolder, const wchar_t* pstrName);

// Uploads the one record behind the progress window with the activity's context; true when
// the channel service took it. A record busy in another transfer is not sent (false).
[[nodiscard]] bool UploadOneFile(CUploadFileInfo& info, const CActivityInfo& activity);

// "查看" of an uploaded file: fetches it back first when its local copy is gone (showing
// pstrFetchFailed when that fails), then opens it the one safe way. False when nothing
// could be opened because the fetch failed or gave no usable name.
bool OpenUploadedFile(CUploadFileInfo& info, const CActivityInfo& activity, const wchar_t* pstrFetchFailed);

// Message texts the upload rows and the page share.
extern const wchar_t kUploadFailedText[];     // "上传失败，请重试"
extern const wchar_t kAlreadyAddedText[];     // "文件已添加，不能重复添加"
