#include "pages/CVozadizWnd.h"
#include "BaseLib/BaseLib.h"
#include "BaseLib/CLog.h"
#include "BaseLib/CTString.h"
#include "reader/ChannelRef.h"
#include "reader/LogLines.h"
#include "window/ListRow.h"
#include "window/PluginControls.h"
#include "window/WindowClasses.h"
#include "window/WindowStyles.h"
#include "UniqueHandle.h"
#include <cwchar>
#include <string>

using namespace DuiLib;

namespace {

const wchar_t kTemplateName[] = L"form.cll";
const wchar_t kDefinitionName[] = L"form-definition.xml";

// The FormEventCode that goes back to the container with each of its messages; 0 for others.
int FormEventCodeOf(UINT uMsg)
{
    switch (uMsg) {
    case WM_FORM_VALUECHANGED: return FormEventValueChanged;
    case WM_FORM_CELLLEFT: return FormEventCellLeft;
    case WM_FORM_GROUPCOMMAND: return FormEventGroupCommand;
    default: return 0;
    }
}

} // namespace

CVozadizWnd::CVozadizWnd(LPCTSTR pstrFolder, LPCTSTR pstrDataFileName, int nMode, const CModalOwner& owner)
    : m_strFolder(pstrFolder != nullptr ? pstrFolder : L""), m_nMode(nMode)
{
    // Both paths go through JoinPath, so a folder without a trailing separator names the same
    // template here as in the row's check.
    m_strTemplatePath = JoinPath(m_strFolder, kTemplateName).GetData();
    // The data file name obeys the rules of every name the window resolves: a name that would
    // leave the form folder leaves the data path empty, so the form starts from its defaults
    // and a save makes a new file inside the folder.
    const bool bHasData = pstrDataFileName != nullptr && *pstrDataFileName != L'\0';
    CVozadizWnd::ResolveFilePath(bHasData ? pstrDataFileName : kDefinitionName, m_strDataPath);
    if (m_strDataPath.IsEmpty() && bHasData)
        CLog::Instance()->LogEx(CLog::kLevel, L"CVozadizWnd::CVozadizWnd", __LINE__, L"%s",
                                L"data file name refused: not a name inside the form folder");
    if (!owner.MayShow()) return;
    if (Create(owner.Get(), L"表单编辑", kPluginWindowStyle, kPluginWindowExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
               CW_USEDEFAULT, CW_USEDEFAULT, nullptr) == nullptr) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CVozadizWnd::CVozadizWnd", __LINE__,
                                L"window not created (error %lu)", ::GetLastError());
        return;
    }
    CenterWindow();
}

CVozadizWnd::~CVozadizWnd()
{
    // Closed windows are gone already; one that never ran its modal loop is destroyed here,
    // while this object can still answer its last messages.
    if (::IsWindow(m_hWnd)) Handles::DestroyWindowHandle(m_hWnd);
}

LPCTSTR CVozadizWnd::GetWindowClassName() const
{
    return kFormWindowClass;
}

CDuiString CVozadizWnd::GetSkinFolder()
{
    return L"skin";
}

CDuiString CVozadizWnd::GetSkinFile()
{
    return L"Quillbox/FrameDialog.xml";
}

CControlUI* CVozadizWnd::CreateControl(LPCTSTR pstrClass)
{
    CControlUI* pControl = CreatePluginControl(pstrClass);
    if (pControl == nullptr) return WindowImplBase::CreateControl(pstrClass);
    if (auto* pForm = static_cast<CFormContainer*>(pControl->GetInterface(L"FormContainer"))) m_pForm = pForm;
    return pControl;
}

void CVozadizWnd::Notify(TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    try {
        const CDuiString sName = msg.pSender->GetName();
        if (msg.sType == DUI_MSGTYPE_CLICK) {
            if (sName == L"closebtn" || sName == L"BtnCancel") {
                Close(kFormWindowCanceled);
            } else if (sName == L"BtnOk") {
                OnOk();
            }
        } else if (msg.sType == DUI_MSGTYPE_SHOWACTIVEX && sName == L"Cell5") {
            SetUpForm();
        }
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CVozadizWnd::Notify", __LINE__, L"%s", L"notification failed");
    }
}

void CVozadizWnd::OnOk()
{
    // Without a form there is nothing to check or save; the window stays until it is closed.
    if (m_pForm == nullptr) return;
    CDuiString strMessage;
    if (!m_pForm->Validate(strMessage)) {
        ::MessageBoxW(m_hWnd, strMessage, L"输入检查失败", MB_OK);
        return;
    }
    const CDuiString strSaved = m_pForm->Save();
    if (strSaved.IsEmpty()) {
        // The user's input is still in the window: a failed write must not pass for a save.
        ::MessageBoxW(m_hWnd, m_pForm->GetErrorText(), L"保存失败", MB_OK);
        return;
    }
    m_strDataPath = strSaved;
    Close(kFormWindowSaved);
}

void CVozadizWnd::SetUpForm()
{
    const ChannelRef channel = ChannelRef::Load();
    if (!channel.HasProxyExport()) {
        ListRow::ShowMissingChannelMessage();
        return;
    }
    IChannelProxy* pProxy = channel.GetProxy();
    if (pProxy == nullptr) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CVozadizWnd::Notify", kLogLineFormWindowNoChannel, L"%s",
                                L"加载渠道失败");
        return;
    }
    if (m_pForm == nullptr) return;
    // The account and the tenant are the user's secrets: they go to the form and nowhere else.
    BaseLib::CTString strAccount, strTenant, strUserName, strTaxNumber, strServer;
    static_cast<void>(pProxy->GetAccountInfo(&strAccount, &strTenant, &strUserName, &strTaxNumber, &strServer));
    m_pForm->Init(this);
    m_pForm->SetAccount(strAccount);
    m_pForm->SetTenant(strTenant);
    ShowFormForMode();
    static_cast<void>(m_pForm->SetFileForm(FormFileDefault));
}

void CVozadizWnd::ShowFormForMode()
{
    // A form that cannot be shown says why inside the form area.
    switch (m_nMode) {
    case kFormWindowFill:
        static_cast<void>(m_pForm->ShowForm(m_strTemplatePath, FormShowNew, m_strDataPath));
        break;
    case kFormWindowModify:
        static_cast<void>(m_pForm->ShowForm(m_strTemplatePath, FormShowData, m_strDataPath));
        break;
    case kFormWindowReadOnly:
        if (CControlUI* pOk = m_PaintManager.FindControl(L"BtnOk")) pOk->SetVisible(false);
        static_cast<void>(m_pForm->ShowForm(m_strTemplatePath, FormShowData, m_strDataPath));
        m_pForm->SetFormReadOnly();
        break;
    default:
        break;
    }
}

LRESULT CVozadizWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // A read-only form never takes input back, so it never changes.
    if (m_nMode == kFormWindowReadOnly || m_pForm == nullptr) return 0;
    const int nCode = FormEventCodeOf(uMsg);
    if (nCode == 0) return 0;
    try {
        LPVOID pTag = m_pForm->QueryEventTag(wParam, lParam);
        if (pTag == nullptr) return 0;
        static_cast<void>(m_pForm->FireEvent(pTag, wParam, lParam, nCode));
        bHandled = TRUE;
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CVozadizWnd::HandleCustomMessage", __LINE__, L"%s",
                                L"form event failed");
    }
    return 0;
}

void CVozadizWnd::ResolveFilePath(LPCTSTR pstrName, CDuiString& strPath)
{
    strPath.Empty();
    if (!IsPlainRelativePath(pstrName)) return;
    strPath = JoinPath(m_strFolder, pstrName).GetData();
}

void CVozadizWnd::OnContainerNotify(LPVOID)
{
}
