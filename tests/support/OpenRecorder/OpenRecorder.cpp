// Started by the shell for a file a test opens: appends one line to the log QUILL_OPEN_LOG
// names: the file it was given (or its own path when it was started as the file itself), a
// tab, and the working folder it was started in.
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <windows.h>
#include <shellapi.h>
#include <string>

namespace {

std::wstring WhatWasOpened()
{
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring opened;
    if (args && count > 1) opened = args[1];
    if (args) ::LocalFree(args);
    if (opened.empty()) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        opened = self;
    }
    return opened;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    wchar_t log[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"QUILL_OPEN_LOG", log, MAX_PATH) == 0) return 1;
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring line = WhatWasOpened() + L"\t" + folder + L"\n";
    const std::string utf8 = TestUtil::Utf8(line.c_str());
    Handles::unique_file file(::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 2;
    DWORD written = 0;
    return ::WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ? 0 : 3;
}
