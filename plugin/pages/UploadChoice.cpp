#include "pages/UploadChoice.h"
#include "pages/LimiteFileSize.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "CustomUI/CFileDialog.h"
#include "MsgBox/SMessageBoxEx.h"
#include "data/CActivityInfo.h"
#include "data/CUploadFileInfo.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/ServiceFileOpener.h"
#include "pages/RowMessages.h"
#include "pages/UploadDetail.h"
#include "reader/LogLines.h"
#include "window/ModalOwner.h"
#include <shlwapi.h>
#include <cwchar>

const wchar_t kUploadFailedText[] = L"上传失败，请重试";
const wchar_t kAlreadyAddedText[] = L"文件已添加，不能重复添加";

namespace {

// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, as every upload row opens its dialog.
constexpr DWORD kPickFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
// A required file must exist and be on this machine's view of the disk.
constexpr DWORD kRequiredPickFlags = OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;

} // namespace

bool CUploadChoice::SetPath(const wchar_t* pstrPath)
{
    if (pstrPath == nullptr || *pstrPath == L'\0') return false;
    wchar_t folder[MAX_PATH] = L"";
    if (!GetFilePath(pstrPath, folder, MAX_PATH)) return false;
    const wchar_t* pstrName = pstrPath + wcslen(folder);
    while (*pstrName == L'\\' || *pstrName == L'/') ++pstrName;
    const wchar_t* pstrDot = wcsrchr(pstrName, L'.');
    strPath = pstrPath;
    strFolder = folder;
    strFileName = pstrName;
    strExt = pstrDot != nullptr ? pstrDot + 1 : L"";
    return true;
}

void CUploadChoice::ApplyTo(CUploadFileInfo& info) const
{
    info.m_strLocalFolder = strFolder;
    info.m_strFileName = strFileName;
    info.m_strExt = strExt;
}

bool PickUploadFile(const CUploadPickSetup& setup, CUploadChoice& choice, const CModalOwner& owner)
{
    if (!owner.MayShow()) return false;
    LimiteFileSize hook(setup.pRequired);
    const BaseLib::CTString strFilter = BuildFileFilter(setup.pstrFilterName, setup.pstrFilterTypes);
    CustomUI::CFileDialog dialog(TRUE, nullptr, setup.pstrInitialName, kPickFlags, strFilter, owner.Get(), 0, TRUE,
                                 nullptr);
    dialog.SetHook(&hook);
    if (setup.bMustExist) {
        dialog.GetOFN().Flags |= kRequiredPickFlags;
        dialog.GetOFN().nFilterIndex = 0;
    }
    // A choice made while the activity closed goes nowhere: as if the user had given up.
    if (dialog.DoModal() != IDOK || !owner.MayShow()) return false;
    CUploadChoice picked;
    if (!picked.SetPath(dialog.GetPathName())) return false;
    // The dialog's own view of the name and extension, which the hook checked.
    picked.strFileName = dialog.GetFileName().GetData();
    picked.strExt = dialog.GetFileExt().GetData();
    choice = picked;
    return true;
}

bool CheckDroppedFile(const CUploadChoice& choice, const CUploadFileInfo* pRequired, const CModalOwner& owner)
{
    const LimiteFileSize checks(pRequired);
    return checks.CheckChoice(choice.strPath, choice.strFileName, choice.strExt, owner);
}

bool RefuseServiceFileName(CUploadFileInfo& info, const wchar_t* pstrTag)
{
    if (info.m_strFileName.IsEmpty() || IsServiceFileName(info.m_strFileName)) return false;
    CLog::Instance()->LogEx(CLog::kLevel, pstrTag, __LINE__, L"id=%d: file name is not a plain name", info.m_nId);
    info.m_strFileName.Empty();
    return true;
}

bool UploadFileExists(const wchar_t* pstrFolder, const wchar_t* pstrName)
{
    if (pstrName == nullptr || *pstrName == L'\0') return false;
    const BaseLib::CTString strPath = JoinPath(pstrFolder, pstrName);
    return !strPath.IsEmpty() && ::PathFileExistsW(strPath) && !::PathIsDirectoryW(strPath);
}

bool UploadOneFile(CUploadFileInfo& info, const CActivityInfo& activity, const CModalOwner& owner)
{
    ProgressWindow progress(activity.m_nContextId, activity.m_strContextText, activity.m_nContextCode);
    progress.m_lstUploadBatch.Add(&info);
    return progress.RunModal(owner) == kTransferSucceeded;
}

bool OpenUploadedFile(CUploadFileInfo& info, const CActivityInfo& activity, const wchar_t* pstrFetchFailed,
                      bool& bNameRefused, const CModalOwner& owner)
{
    if (info.m_nState != kUploadSent) return false;
    // A name picked since then replaces the refused one.
    if (bNameRefused && info.m_strFileName.IsEmpty()) {
        owner.MessageBox(kInvalidFileNameText, SMB_ERROR);
        return false;
    }
    bNameRefused = false;
    if (!UploadFileExists(info.m_strLocalFolder, info.m_strFileName)) {
        ProgressWindow progress(&info, activity.m_nContextCode);
        if (progress.RunModal(owner) != kTransferSucceeded) {
            owner.MessageBox(pstrFetchFailed, SMB_ERROR);
            return false;
        }
        // The service names the fetched file; only a plain name inside the folder is opened,
        // and fetching again would name it the same way.
        if (RefuseServiceFileName(info, L"OpenUploadedFile")) {
            bNameRefused = true;
            owner.MessageBox(kInvalidFileNameText, SMB_ERROR);
            return false;
        }
    }
    // The shell's answer is not the user's business: a type without a program shows nothing.
    (void)OpenServiceFile(info.m_strLocalFolder, info.m_strFileName, owner);
    return true;
}
