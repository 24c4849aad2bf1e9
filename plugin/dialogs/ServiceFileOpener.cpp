#include "dialogs/ServiceFileOpener.h"

#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "MsgBox/SMessageBoxEx.h"
#include "UniqueHandle.h"
#include "reader/LogLines.h"
#include "window/ModalOwner.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <softpub.h>
#include <wintrust.h>
#include <cwchar>

namespace {

const wchar_t kTag[] = L"OpenServiceFile";

// The longest name a file system gives one file.
const size_t kMaxLeafName = 255;

// Types the shell starts as code: programs, installers, scripts and their hosts, shortcuts
// and other files whose opening runs something. The one list of them; a type missing here
// opens without a question where the attachment services are absent.
const wchar_t* const kRunnableTypes[] = {
    L"exe", L"com", L"scr", L"pif", L"cpl", L"dll", L"ocx", L"sys", L"drv",
    L"bat", L"cmd", L"vbs", L"vbe", L"vb", L"js", L"jse", L"wsf", L"wsh", L"ws", L"wsc",
    L"ps1", L"ps1xml", L"ps2", L"ps2xml", L"psc1", L"psc2", L"psm1", L"psd1", L"msh", L"msh1",
    L"msh2", L"mshxml", L"msh1xml", L"msh2xml",
    L"msi", L"msp", L"mst", L"msc", L"appx", L"appxbundle", L"msix", L"msixbundle",
    L"application", L"appref-ms", L"gadget", L"xbap", L"xll",
    L"hta", L"chm", L"hlp", L"inf", L"ins", L"isp", L"reg", L"scf", L"sct", L"shb", L"shs",
    L"lnk", L"url", L"website", L"settingcontent-ms", L"library-ms", L"search-ms", L"diagcab",
    L"jar", L"py", L"pyw",
};

// The attachment services' answer, or none where the system lacks them.
enum class Verdict { Open, Refuse, Unavailable };

// Identifies this client to the attachment services, which may keep per-client settings.
// {6D3A1F52-8C4B-4E1A-9B37-2F5C0E7A41D8}
const GUID kClientGuid = {0x6d3a1f52, 0x8c4b, 0x4e1a, {0x9b, 0x37, 0x2f, 0x5c, 0x0e, 0x7a, 0x41, 0xd8}};

// As a browser does for a finished download: the file is marked as coming from outside
// (which may also run the virus scanner), then the policy decides and asks when it must.
Verdict AskAttachmentServices(const wchar_t* pstrPath, const wchar_t* pstrName, HWND hOwner)
{
    Handles::com_apartment apartment;
    Handles::com_ptr<IAttachmentExecute> pExecute;
    if (FAILED(::CoCreateInstance(CLSID_AttachmentServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAttachmentExecute,
                                  reinterpret_cast<void**>(pExecute.Put()))) ||
        !pExecute) {
        return Verdict::Unavailable;
    }
    pExecute->SetClientGuid(kClientGuid);
    pExecute->SetClientTitle(L"Quillbox");
    if (FAILED(pExecute->SetLocalPath(pstrPath)) || FAILED(pExecute->SetFileName(pstrName))) return Verdict::Refuse;
    // A failed save means a scanner removed or blocked the file; one still there goes on to
    // the policy, which judges it on its own.
    if (FAILED(pExecute->Save()) && !::PathFileExistsW(pstrPath)) return Verdict::Refuse;
    const HRESULT hrPolicy = pExecute->CheckPolicy();
    if (hrPolicy == S_OK) return Verdict::Open;
    if (FAILED(hrPolicy)) return Verdict::Refuse;
    ATTACHMENT_ACTION action = ATTACHMENT_ACTION_CANCEL;
    if (FAILED(pExecute->Prompt(hOwner, ATTACHMENT_PROMPT_EXEC, &action))) return Verdict::Refuse;
    return action == ATTACHMENT_ACTION_EXEC ? Verdict::Open : Verdict::Refuse;
}

// Our own question for a program without a valid signature. Yes only on the box's yes.
bool UserConfirmsUnsignedProgram(const wchar_t* pstrName, const CModalOwner& owner)
{
    BaseLib::CTString text;
    text.Format(L"文件“%s”是可执行的程序或脚本，且没有有效的数字签名，无法确认它的来源。\n"
                L"打开它会在本机上运行其中的代码。确定要打开吗？",
                pstrName);
    return owner.MessageBox(text, SMB_QUESTION) == SMB_YES;
}

// Where the attachment services are missing: types that run code need a signature or the
// user's yes.
bool MayOpenWithoutAttachmentServices(const wchar_t* pstrPath, const wchar_t* pstrName, const CModalOwner& owner)
{
    if (!IsRunnableFileType(pstrName) || HasValidSignature(pstrPath)) return true;
    return UserConfirmsUnsignedProgram(pstrName, owner);
}

} // namespace

bool IsServiceFileName(const wchar_t* pstrName)
{
    return IsPlainLeafName(pstrName) && wcslen(pstrName) <= kMaxLeafName;
}

bool IsRunnableFileType(const wchar_t* pstrName)
{
    if (pstrName == nullptr) return false;
    const wchar_t* pstrExt = ::PathFindExtensionW(pstrName);
    if (pstrExt == nullptr || *pstrExt != L'.') return false;
    ++pstrExt;
    for (const wchar_t* pstrType : kRunnableTypes) {
        if (_wcsicmp(pstrExt, pstrType) == 0) return true;
    }
    return false;
}

bool HasValidSignature(const wchar_t* pstrPath)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = pstrPath;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verification keeps state until it is closed, whatever it answered.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

bool OpenServiceFile(const wchar_t* pstrFolder, const wchar_t* pstrName, const CModalOwner& owner)
{
    // A program started for an activity that is closing would come up over whatever the
    // user turned to.
    if (!owner.MayShow()) return false;
    if (!IsServiceFileName(pstrName)) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"refused a name that is not a plain file name");
        return false;
    }
    // The shell takes paths shorter than MAX_PATH only (Wine's overruns its stack on a longer
    // one).
    const BaseLib::CTString path = JoinPath(pstrFolder, pstrName);
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"refused a path that is empty or too long");
        return false;
    }

    bool bMayOpen = false;
    switch (AskAttachmentServices(path, pstrName, owner.Get())) {
    case Verdict::Open: bMayOpen = true; break;
    case Verdict::Refuse: bMayOpen = false; break;
    case Verdict::Unavailable: bMayOpen = MayOpenWithoutAttachmentServices(path, pstrName, owner); break;
    }
    if (!bMayOpen) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"not opened: %s", path.GetData());
        return false;
    }
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(owner.Get(), L"open", path, nullptr, pstrFolder, SW_SHOW));
    if (result <= 32) {
        CLog::Instance()->LogEx(CLog::kLevel, kTag, __LINE__, L"the shell did not open %s (%d)", path.GetData(),
                                static_cast<int>(result));
        return false;
    }
    return true;
}
