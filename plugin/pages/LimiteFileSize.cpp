/*
 * Turns a list of accepted types into a dialog filter string and judges a chosen file on disk.
 * When the dialog asks, OnFileOk takes the path, title and extension out of the notification and
 * hands them to CheckChoice. That tests existence, then size, then name and type, and the first
 * failing test shows its message and ends the run. NameAndTypeMatch comes into play only when a
 * record was given.
 */
#include "pages/LimiteFileSize.h"
#include "BaseLib/BaseLib.h"
#include "MsgBox/SMessageBoxEx.h"
#include "data/CUploadFileInfo.h"
#include "window/ModalOwner.h"
#include <cwchar>
#include <memory>

namespace {

const wchar_t kTooLarge[] = L"上传文件过大，请精简后再上传";
const wchar_t kNoMatch[] = L"文件类型或名称不符合";

// wcschr and wcsstr must not be given null, so absent text is treated as empty text.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

} // namespace

BaseLib::CTString BuildFileFilter(const wchar_t* pstrName, const wchar_t* pstrTypes)
{
    BaseLib::CList<BaseLib::CTString> parts;
    Split(OrEmpty(pstrTypes), L",", parts);
    // With no name, "pdf,doc" becomes "*.pdf;*.doc|*.pdf;*.doc;||".
    const bool bAnyName = pstrName == nullptr || *pstrName == L'\0' || wcscmp(pstrName, L"*") == 0;
    BaseLib::CTString strDescription;
    BaseLib::CTString strPatterns;
    for (int i = 0; i < parts.GetSize(); ++i) {
        const BaseLib::CTString* pPart = parts.GetAt(i);
        if (pPart == nullptr) continue;
        strDescription += L"*.";
        strDescription += *pPart;
        strDescription += L";";
        strPatterns += bAnyName ? L"*" : pstrName;
        strPatterns += L".";
        strPatterns += *pPart;
        strPatterns += L";";
    }
    // Only the description loses its last semicolon; the pattern list keeps its own.
    if (!strDescription.IsEmpty()) strDescription = strDescription.Left(strDescription.GetLength() - 1);
    BaseLib::CTString strFilter(strDescription);
    strFilter += L"|";
    strFilter += strPatterns;
    strFilter += L"||";
    return strFilter;
}

bool NameAndTypeMatch(const wchar_t* pstrFileName, const wchar_t* pstrExt, const CUploadFileInfo* pInfo)
{
    if (pInfo == nullptr) return false;
    const wchar_t* pstrName = OrEmpty(pstrFileName);
    // The first dot ends the base name, so "report.v2.pdf" is compared as "report". A name without
    // a dot gives an empty base.
    const wchar_t* pstrDot = wcschr(pstrName, L'.');
    const BaseLib::CTString strBase = pstrDot != nullptr
        ? BaseLib::CTString(pstrName, static_cast<int>(pstrDot - pstrName)) : BaseLib::CTString();
    const wchar_t* pstrExtension = OrEmpty(pstrExt);
    const bool bTypeAccepted = *pstrExtension == L'\0' || wcsstr(OrEmpty(pInfo->m_strFileTypes), pstrExtension) != nullptr;
    if (pInfo->m_strDisplayName == L"*") return bTypeAccepted;
    return strBase == pInfo->m_strDisplayName && bTypeAccepted;
}

bool LimiteFileSize::OnInitDone(HWND)
{
    return true;
}

bool LimiteFileSize::OnFileOk(OFNOTIFYW* pNotify)
{
    if (pNotify == nullptr || pNotify->lpOFN == nullptr || pNotify->lpOFN->lpstrFile == nullptr) return true;
    const OPENFILENAMEW* pOfn = pNotify->lpOFN;
    const wchar_t* pstrPath = pOfn->lpstrFile;
    const size_t nLength = wcslen(pstrPath);
    // For "C:\a\report.pdf" the offset is 12 of 15 characters, which gives "pdf". Offset 0 means
    // no extension, and the length test keeps the pointer inside the string.
    const wchar_t* pstrExt = pOfn->nFileExtension != 0 && pOfn->nFileExtension < nLength
        ? pstrPath + pOfn->nFileExtension : L"";
    // The dialog is up and waiting for this answer: its messages go above it.
    const CModalOwner dialog(::GetAncestor(pNotify->hdr.hwndFrom, GA_ROOT));
    return CheckChoice(pstrPath, OrEmpty(pOfn->lpstrFileTitle), pstrExt, dialog);
}

bool LimiteFileSize::CheckChoice(const wchar_t* pstrPath, const wchar_t* pstrFileName, const wchar_t* pstrExt,
                                 const CModalOwner& owner) const
{
    // No size means no file (or a folder): a name typed into the dialog or dropped from the
    // shell that names nothing is refused before it reaches a row.
    const __int64 nSize = QueryFileSize(OrEmpty(pstrPath));
    if (nSize < 0) {
        owner.MessageBox(kNoMatch, SMB_ERROR);
        return false;
    }
    // The limit itself is refused: 10485759 bytes pass, 10485760 do not. An empty file has size 0
    // and passes both size tests.
    if (nSize >= kUploadFileLimit) {
        owner.MessageBox(kTooLarge, SMB_ERROR);
        return false;
    }
    if (m_pInfo == nullptr) return true;
    if (!NameAndTypeMatch(pstrFileName, pstrExt, m_pInfo)) {
        owner.MessageBox(kNoMatch, SMB_ERROR);
        return false;
    }
    return true;
}
