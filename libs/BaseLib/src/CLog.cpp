/*
 * Appends log lines as UTF-8 to one file. LogEx only packs its arguments for LogV, which builds
 * the whole line before taking the lock and then hands the bytes to Impl::Write as a single write,
 * so threads do not mix their lines. The lock guards the path and the file work; the path is
 * worked out at first use unless one was set earlier. A line that cannot be built or written is
 * dropped without telling the caller.
 */
#include "BaseLib/CLog.h"

#include "UniqueHandle.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <mutex>
#include <new>
#include <string>

using BaseLib::CTString;

namespace {

CTString DefaultLogPath()
{
    PWSTR folder = nullptr;
    CTString path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)) && folder) {
        path = folder;
        path += L"\\Quillbox\\Logs\\Quillbox.log";
    }
    // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(folder);
    return path;
}

// Creates every missing folder above the file; failures show up when the file is opened.
void CreateParentFolders(const CTString& filePath)
{
    CTString partial;
    for (int i = 0; i < filePath.GetLength(); ++i) {
        wchar_t ch = filePath.GetAt(i);
        if ((ch == L'\\' || ch == L'/') && i > 0 && filePath.GetAt(i - 1) != L':'
            && filePath.GetAt(i - 1) != L'\\' && filePath.GetAt(i - 1) != L'/') {
            // partial ends just before the current separator, so C:\A\B\x.log creates C:\A and
            // then C:\A\B. Folders that already exist merely make the call fail.
            CreateDirectoryW(partial, nullptr);
        }
        partial += ch;
    }
}

void AppendPrefix(CTString& line, int level, const wchar_t* tag, int lineNumber)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    line.Format(L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] L%d %s:%d ",
                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, GetCurrentThreadId(), level, tag ? tag : L"", lineNumber);
}

} // namespace

struct CLog::Impl {
    std::mutex m_lock;
    CTString m_strPath;
    bool m_bPathChosen = false;

    // Call with m_lock held: this may set the path, and the reference it returns is valid only
    // while nobody changes it.
    const CTString& Path()
    {
        if (!m_bPathChosen) {
            m_strPath = DefaultLogPath();
            m_bPathChosen = true;
        }
        return m_strPath;
    }

    Handles::unique_file OpenForAppend(const CTString& path)
    {
        // Append access alone puts each write at the current end of the file, even if another
        // process writes too. OPEN_ALWAYS creates a missing file, but not a missing folder.
        return Handles::unique_file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    // Opened per line, so a log that is removed or moved away between lines starts afresh.
    void Write(const std::string& bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const CTString& path = Path();
        if (path.IsEmpty()) return;
        Handles::unique_file file = OpenForAppend(path);
        if (!file && GetLastError() == ERROR_PATH_NOT_FOUND) {
            CreateParentFolders(path);
            file = OpenForAppend(path);
        }
        if (!file) return;
        DWORD written = 0;
        (void)WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
};

CLog* CLog::Instance()
{
    static CLog log;
    return &log;
}

// If the allocation fails the pointer stays null, which is why the public methods test it first.
CLog::CLog() : m_pImpl(new (std::nothrow) Impl) {}

CLog::~CLog()
{
    delete m_pImpl;
}

void CLog::LogEx(int level, const wchar_t* tag, int line, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, tag, line, format, args);
    va_end(args);
}

void CLog::LogV(int level, const wchar_t* tag, int line, const wchar_t* format, va_list args)
{
    if (!m_pImpl) return;
    try {
        CTString text;
        AppendPrefix(text, level, tag, line);
        CTString message;
        if (format) message.FormatV(format, args);
        text += message;
        text += L"\r\n";
        int size = text.ToUtf8(nullptr, 0);
        // The size counts the NUL, so 1 would be an empty text and 0 a failed conversion.
        if (size <= 1) return;
        std::string bytes(static_cast<size_t>(size), '\0');
        if (text.ToUtf8(&bytes[0], size) != size) return;
        // ToUtf8 needed room for the NUL, but it must not end up in the file.
        bytes.resize(static_cast<size_t>(size) - 1);
        m_pImpl->Write(bytes);
    } catch (...) {
        // Logging never takes its caller down.
    }
}

CTString CLog::GetFilePath() const
{
    if (!m_pImpl) return CTString();
    std::lock_guard<std::mutex> guard(m_pImpl->m_lock);
    // The copy is made before the guard lets go of the lock.
    return m_pImpl->Path();
}

void CLog::SetFilePath(const wchar_t* path)
{
    if (!m_pImpl) return;
    std::lock_guard<std::mutex> guard(m_pImpl->m_lock);
    m_pImpl->m_strPath = path;
    // A null or empty path clears the flag, so the next use goes back to the default path.
    m_pImpl->m_bPathChosen = path && *path;
}
