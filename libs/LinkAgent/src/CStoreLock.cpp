#include "CStoreLock.h"
#include "CFileWriter.h"
#include "TextUtil.h"

namespace LinkAgent {

CStoreLock::CStoreLock(const std::wstring& folder)
{
    // A store folder that is missing but whose parent exists is made, as a document write
    // would make it.
    if (!EnsureFolder(folder)) {
        m_dwError = ERROR_PATH_NOT_FOUND;
        return;
    }
    // Never written: only its first byte is locked. Sharing everything, so holders and
    // waiters can all open it, and anyone may delete it between runs.
    m_file.Reset(CreateFileW(JoinPath(folder, L"store.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        m_dwError = GetLastError();
        return;
    }
    OVERLAPPED at{};
    m_bHeld = LockFileEx(m_file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
    if (!m_bHeld) m_dwError = GetLastError();
}

CStoreLock::~CStoreLock()
{
    if (!m_bHeld) return;
    OVERLAPPED at{};
    UnlockFileEx(m_file.Get(), 0, 1, 0, &at);
}

} // namespace LinkAgent
