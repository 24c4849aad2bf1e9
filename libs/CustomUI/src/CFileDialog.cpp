#include "CustomUI/CFileDialog.h"
#include "BaseLib/CLog.h"
#include <algorithm>
#include <cwchar>
#include <exception>

namespace CustomUI {

namespace {

// Room for the longest path the system allows, not only MAX_PATH: a long chosen path is then
// the hook's to judge instead of a silent FNERR_BUFFERTOOSMALL.
constexpr size_t kPathChars = 32768;
constexpr size_t kTitleChars = 1024;

std::vector<wchar_t> SystemFilter(LPCWSTR pstrFilter)
{
    std::vector<wchar_t> filter;
    if (pstrFilter == nullptr || *pstrFilter == L'\0') return filter;
    for (const wchar_t* p = pstrFilter; *p; ++p) filter.push_back(*p == L'|' ? L'\0' : *p);
    // The system reads pairs up to an empty string: two nulls end the list whatever the
    // caller's text ended with.
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

void LogFailure(const wchar_t* what)
{
    CLog::Instance()->LogEx(CLog::kLevel, L"CustomUI::CFileDialog", __LINE__, L"%s", what);
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR pstrDefExt, LPCWSTR pstrFileName, DWORD dwFlags,
                         LPCWSTR pstrFilter, HWND hParent, DWORD dwStructSize, BOOL bExplorer,
                         LPCWSTR pstrTitle)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_bExplorer(bExplorer),
      m_file(kPathChars, L'\0'),
      m_fileTitle(kTitleChars, L'\0'),
      m_filter(SystemFilter(pstrFilter)),
      m_strDefExt(pstrDefExt != nullptr ? pstrDefExt : L""),
      m_strTitle(pstrTitle != nullptr ? pstrTitle : L"")
{
    if (pstrFileName != nullptr) {
        const size_t n = std::min(wcslen(pstrFileName), kPathChars - 1);
        std::copy(pstrFileName, pstrFileName + n, m_file.begin());
    }
    m_ofn.lStructSize = dwStructSize != 0 && dwStructSize <= sizeof(OPENFILENAMEW) ? dwStructSize
                                                                                  : sizeof(OPENFILENAMEW);
    m_ofn.hwndOwner = hParent;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrFileTitle = m_fileTitle.data();
    m_ofn.nMaxFileTitle = static_cast<DWORD>(m_fileTitle.size());
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetData();
    m_ofn.lpstrTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetData();
    m_ofn.Flags = dwFlags;
}

CFileDialog::~CFileDialog() = default;

void CFileDialog::SetHook(FileDlgEvent* pHook)
{
    m_pHook = pHook;
}

INT_PTR CFileDialog::DoModal()
{
    if (m_bRunning) return IDCANCEL;
    m_bRunning = true;
    m_fileTitle[0] = L'\0';
    if (m_bExplorer) {
        m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
        m_ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE);
        m_ofn.lpfnHook = &CFileDialog::HookProc;
        m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    }
    // The dialog would otherwise move the process's current directory to the chosen folder,
    // under the feet of every other thread that resolves a relative path.
    m_ofn.Flags |= OFN_NOCHANGEDIR;
    const BOOL bChosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    m_bRunning = false;
    if (!bChosen) {
        if (const DWORD error = ::CommDlgExtendedError()) {
            CLog::Instance()->LogEx(CLog::kLevel, L"CustomUI::CFileDialog::DoModal", __LINE__,
                                    L"the dialog failed: 0x%lx", error);
        }
        return IDCANCEL;
    }
    return IDOK;
}

DuiLib::CDuiString CFileDialog::GetPathName() const
{
    return DuiLib::CDuiString(m_file.data());
}

DuiLib::CDuiString CFileDialog::GetFileName() const
{
    if (m_fileTitle[0] != L'\0') return DuiLib::CDuiString(m_fileTitle.data());
    const size_t offset = m_ofn.nFileOffset;
    if (offset >= wcslen(m_file.data())) return DuiLib::CDuiString();
    return DuiLib::CDuiString(m_file.data() + offset);
}

DuiLib::CDuiString CFileDialog::GetFileExt() const
{
    const size_t offset = m_ofn.nFileExtension;
    if (offset == 0 || offset >= wcslen(m_file.data())) return DuiLib::CDuiString();
    return DuiLib::CDuiString(m_file.data() + offset);
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hChild, UINT uMsg, WPARAM, LPARAM lParam)
{
    // A window procedure: nothing may leave it as an exception.
    try {
        if (uMsg == WM_INITDIALOG) {
            const auto* pOfn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            if (pOfn != nullptr) ::SetWindowLongPtrW(hChild, DWLP_USER, pOfn->lCustData);
            return 0;
        }
        if (uMsg != WM_NOTIFY) return 0;
        auto* pSelf = reinterpret_cast<CFileDialog*>(::GetWindowLongPtrW(hChild, DWLP_USER));
        if (pSelf == nullptr || lParam == 0) return 0;
        return pSelf->OnNotify(hChild, reinterpret_cast<OFNOTIFYW*>(lParam));
    } catch (const std::exception& e) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CustomUI::CFileDialog::HookProc", __LINE__, L"hook failed: %hs", e.what());
    } catch (...) {
        LogFailure(L"hook failed");
    }
    return 0;
}

UINT_PTR CFileDialog::OnNotify(HWND hChild, OFNOTIFYW* pNotify)
{
    if (m_pHook == nullptr) return 0;
    switch (pNotify->hdr.code) {
    case CDN_INITDONE:
        // The child is the hook's own dialog inside the system's; its parent is the dialog.
        if (!m_pHook->OnInitDone(::GetParent(hChild)))
            ::PostMessageW(::GetParent(hChild), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case CDN_FILEOK:
        if (m_pHook->OnFileOk(pNotify)) return 0;
        // Nonzero in the message result keeps the dialog open.
        ::SetWindowLongPtrW(hChild, DWLP_MSGRESULT, 1);
        return 1;
    default:
        return 0;
    }
}

} // namespace CustomUI
