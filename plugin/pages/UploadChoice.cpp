#include "pages/UploadChoice.h"
#include "pages/LimiteFileSize.h"
#include "BaseLib/BaseLib.h"
#include "CustomUI/CFileDialog.h"
#include "MsgBox/SMessageBoxEx.h"
#include "data/CActivityInfo.h"
#include "data/CUploadFileInfo.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/ServiceFileOpener.h"
#include "pages/UploadDetail.h"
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

bool PickUploadFile(const CUploadPickSetup& setup, CUploadChoice& choice)
{
    LimiteFileSize hook(setup.pRequired);
    const BaseLib::CTString strFilter = BuildFileFilter(setup.pstrFilterName, setup.pstrFilterTypes);
    CustomUI::CFileDialog dialog(TRUE, nullptr, setup.pstrInitialName, kPickFlags, strFilter, nullptr, 0, TRUE, nullptr);
    dialog.SetHook(&hook);
    if (setup.bMustExist) {
        dialog.GetOFN().Flags |= kRequiredPickFlags;
        dialog.GetOFN().nFilterIndex = 0;
    }
    if (dialog.DoModal() != IDOK) return false;
    CUploadChoice picked;
    if (!picked.SetPath(dialog.GetPathName())) return false;
    // The dialog's own view of the name and extension, which the hook checked.
    picked.strFileName = dialog.GetFileName().GetData();
    picked.strExt = dialog.GetFileExt().GetData();
    choice = picked;
    return true;
}

bool CheckDroppedFile(const CUploadChoice& choice, const CUploadFileInfo* pRequired)
{
    const LimiteFileSize checks(pRequired);
    return checks.CheckChoice(choice.strPath, choice.strFileName, choice.strExt);
}

bool UploadFileExists(const wchar_t* pstrFolder, const wchar_t* pstrName)
{
    if (pstrName == nullptr || *pstrName == L'\0') return false;
    const BaseLib::CTString strPath = JoinPath(pstrFolder, pstrName);
    return !strPath.IsEmpty() && ::PathFileExistsW(strPath) && !::PathIsDirectoryW(strPath);
}

bool UploadOneFile(CUploadFileInfo& info, const CActivityInfo& activity)
{
    ProgressWindow progress(activity.m_nContextId, activity.m_strContextText, activity.m_nContextCode);
    progress.m_lstUploadBatch.Add(&info);
    return progress.RunModal() == kTransferSucceeded;
}

bool OpenUploadedFile(CUploadFileInfo& info, const CActivityInfo& activity, const wchar_t* pstrFetchFailed)
{
    if (info.m_nState != kUploadSent) return false;
    if (!UploadFileExists(info.m_strLocalFolder, info.m_strFileName)) {
        ProgressWindow progress(&info, activity.m_nContextCode);
        // The service names the fetched file; only a plain name inside the folder is opened.
        if (progress.RunModal() != kTransferSucceeded || !IsServiceFileName(info.m_strFileName)) {
            (void)SMessageBoxEx(pstrFetchFailed, SMB_ERROR, nullptr, 1);
            return false;
        }
    }
    // The shell's answer is not the user's business: a type without a program shows nothing.
    (void)OpenServiceFile(info.m_strLocalFolder, info.m_strFileName);
    return true;
}
