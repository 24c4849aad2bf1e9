#include "CustomUI/CFormContainer.h"

// FIXME: the form engine behind the container is being written; until then every form
// shows the message below and Save writes nothing.
struct CFormContainer::Impl {
    IExtCallBack* pCallBack = nullptr; // borrowed from the host
    DuiLib::CDuiString strError = L"表单引擎尚未完成";
    int nFileForm = FormFileDefault;
    bool bReadOnly = false;
};

CFormContainer::CFormContainer() : m_pImpl(std::make_unique<Impl>()) {}
CFormContainer::~CFormContainer() = default;

LPCTSTR CFormContainer::GetClass() const { return L"FormContainerUI"; }

LPVOID CFormContainer::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"FormContainer") == 0) return this;
    return CVerticalLayoutUI::GetInterface(pstrName);
}

void CFormContainer::Init(IExtCallBack* pCallBack) { m_pImpl->pCallBack = pCallBack; }
void CFormContainer::SetAccount(LPCTSTR) {}
void CFormContainer::SetTenant(LPCTSTR) {}
bool CFormContainer::ShowForm(LPCTSTR, int, LPCTSTR) { return false; }
void CFormContainer::SetFormReadOnly(bool bReadOnly) { m_pImpl->bReadOnly = bReadOnly; }
bool CFormContainer::IsFormReadOnly() const { return m_pImpl->bReadOnly; }

bool CFormContainer::SetFileForm(int nCode)
{
    if (nCode < 0 || nCode > FormFileAll) return false;
    m_pImpl->nFileForm = nCode;
    return true;
}

int CFormContainer::GetFileForm() const { return m_pImpl->nFileForm; }

bool CFormContainer::Validate(DuiLib::CDuiString& strMessage)
{
    strMessage = m_pImpl->strError;
    return false;
}

DuiLib::CDuiString CFormContainer::Save() { return L""; }
LPVOID CFormContainer::QueryEventTag(WPARAM, LPARAM) { return nullptr; }
bool CFormContainer::FireEvent(LPVOID, WPARAM, LPARAM, int) { return false; }
bool CFormContainer::IsFormLoaded() const { return false; }
DuiLib::CDuiString CFormContainer::GetErrorText() const { return m_pImpl->strError; }
DuiLib::CDuiString CFormContainer::GetFormTitle() const { return L""; }
DuiLib::CDuiString CFormContainer::GetFieldText(LPCTSTR, int) const { return L""; }
DuiLib::CControlUI* CFormContainer::FindFieldCell(LPCTSTR, int) const { return nullptr; }
int CFormContainer::GetGroupRowCount(LPCTSTR) const { return 0; }
HWND CFormContainer::GetEditorWindow() const { return nullptr; }
void CFormContainer::SetPos(RECT rc, bool bNeedInvalidate) { CVerticalLayoutUI::SetPos(rc, bNeedInvalidate); }

void CFormContainer::SetManager(DuiLib::CPaintManagerUI* pManager, DuiLib::CControlUI* pParent, bool bInit)
{
    CVerticalLayoutUI::SetManager(pManager, pParent, bInit);
}

LRESULT CFormContainer::MessageHandler(UINT, WPARAM, LPARAM, bool&) { return 0; }
