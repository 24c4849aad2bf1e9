#pragma once
// A fresh folder under the temp folder, removed with everything in it at the end of the test.
#include "UniqueHandle.h"

#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

class TempFolder {
public:
    // Named <prefix>-<process>-<n>, so that suites running side by side never share one.
    explicit TempFolder(const wchar_t* prefix = L"quill-test")
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        static LONG s_nNext = 0;
        m_strPath = std::wstring(base) + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(InterlockedIncrement(&s_nNext));
        CreateDirectoryW(m_strPath.c_str(), nullptr);
    }
    ~TempFolder() { Remove(m_strPath); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    std::wstring operator/(const std::wstring& name) const { return m_strPath + L"\\" + name; }
    std::wstring File(const std::wstring& name) const { return *this / name; }

    // The bytes of a file of the folder; "<missing>" when there is none, so that a file that
    // went missing never passes for an empty one.
    std::string Read(const std::wstring& name) const
    {
        const std::wstring path = *this / name;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "<missing>";
        return ReadFile(path);
    }

    // Writes bytes into a new file (replacing one of that name) and gives its full path.
    std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const
    {
        std::wstring path = *this / name;
        Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file && !bytes.empty()) ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        return path;
    }

    // Every file below the folder, relative to it, sorted.
    std::vector<std::wstring> Files() const
    {
        std::vector<std::wstring> files;
        AddFiles(m_strPath, L"", files);
        std::sort(files.begin(), files.end());
        return files;
    }

    static std::string ReadFile(const std::wstring& path)
    {
        Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        std::string bytes;
        if (!file) return bytes;
        char chunk[65536];
        DWORD got = 0;
        while (::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
        return bytes;
    }

    // Removes the folder with everything in it; true when it is gone. The long form reaches
    // folders nested beyond MAX_PATH.
    static bool Remove(const std::wstring& folder)
    {
        const std::wstring path = folder.rfind(L"\\\\", 0) == 0 ? folder : L"\\\\?\\" + folder;
        RemoveTree(path);
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    }

private:
    static void AddFiles(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>& files)
    {
        WIN32_FIND_DATAW data{};
        Handles::unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &data));
        if (!find) return;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) AddFiles(folder + L"\\" + name, relative + name + L"\\", files);
            else files.push_back(relative + name);
        } while (FindNextFileW(find.Get(), &data));
    }

    static void RemoveTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW data{};
        {
            Handles::unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &data));
            if (find) {
                do {
                    std::wstring name = data.cFileName;
                    if (name == L"." || name == L"..") continue;
                    std::wstring path = folder + L"\\" + name;
                    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
                    else DeleteFileW(path.c_str());
                } while (FindNextFileW(find.Get(), &data));
            }
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring m_strPath;
};
