#include "FormEngine/AtomicFile.h"
#include "FormEngine/CXmlSource.h"
#include "UniqueHandle.h"
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cwchar>

namespace FormEngine {

namespace {

std::wstring TemporaryPathBeside(const std::wstring& path)
{
    static std::atomic<unsigned> s_counter{0};
    wchar_t name[80];
    swprintf(name, 80, L"~form-%lu-%lu-%u.tmp", static_cast<unsigned long>(::GetCurrentProcessId()),
             static_cast<unsigned long>(::GetCurrentThreadId()), ++s_counter);
    return FolderOf(path) + name;
}

} // namespace

bool WriteFileAtomically(const std::wstring& path, const std::string& bytes, std::wstring& error)
{
    const std::wstring name = LeafName(path);
    std::wstring temp;
    Handles::unique_file file;
    // A name left behind by a process that crashed with the same id is skipped, never reused.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = TemporaryPathBeside(path);
        file.Reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) {
        error = name + L": 无法在表单文件夹中写入 (错误 " + std::to_wstring(::GetLastError()) + L")";
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        ok = ::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = ok && ::FlushFileBuffers(file.Get());
    const DWORD writeError = ::GetLastError();
    file.Reset();
    if (!ok || !::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ok ? ::GetLastError() : writeError;
        ::DeleteFileW(temp.c_str());
        error = name + L": 保存失败 (错误 " + std::to_wstring(code) + L"), 原来的文件未改动";
        return false;
    }
    return true;
}

} // namespace FormEngine
