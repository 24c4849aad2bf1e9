/*
 * Gives a test a scratch directory that lives as long as the object. The constructor creates it,
 * Write and Read move whole files as raw bytes under the paths that File builds, and the
 * destructor uses Names to find what it has to delete.
 */
#pragma once
// A form folder of its own in the temporary folder, removed with everything in it.
#include "UniqueHandle.h"
#include <string>
#include <vector>
#include <windows.h>

class FormFolder {
public:
    explicit FormFolder(const std::wstring& tag)
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id separates test programs running at once and the counter separates folders
        // within one process, so a tag can be used twice: the names end in -1 and then -2.
        static int s_count = 0;
        m_path = std::wstring(temp) + L"quill-form-" + tag + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++s_count) + L"\\";
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~FormFolder()
    {
        // Files go first because RemoveDirectoryW refuses a directory that is not empty.
        for (const std::wstring& name : Names()) ::DeleteFileW(File(name).c_str());
        ::RemoveDirectoryW(m_path.c_str());
    }
    // A copy would delete the same directory a second time, while the other object still used it.
    FormFolder(const FormFolder&) = delete;
    FormFolder& operator=(const FormFolder&) = delete;

    // With a trailing backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + name; }

    void Write(const std::wstring& name, const std::string& bytes) const
    {
        // CREATE_ALWAYS empties an existing file, so a shorter text leaves no old tail behind.
        Handles::unique_file file(::CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file) ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    std::string Read(const std::wstring& name) const
    {
        Handles::unique_file file(::CreateFileW(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        std::string bytes;
        // Keeps an absent file apart from an empty one, which reads as "".
        if (!file) return "<missing>";
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
        return bytes;
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        Handles::unique_find find(::FindFirstFileW((m_path + L"*").c_str(), &data));
        if (!find) return names;
        do {
            // Also drops the "." and ".." entries, which are directories.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
        } while (::FindNextFileW(find.Get(), &data));
        return names;
    }

private:
    std::wstring m_path;
};
