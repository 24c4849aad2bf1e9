#pragma once
// A test's view of files opened through the shell: registers OpenRecorder.exe (beside the
// test executable) as the program for a made-up file type in the test's own prefix, points
// the recorder at a log of this process (the shell's children inherit the environment), and
// reads back what was opened. The type's registration is removed again at the end.
#include "TestUtil.h"
#include <windows.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class OpenRecording {
public:
    // pstrExt without its dot, for example L"qbxdoc".
    explicit OpenRecording(const wchar_t* pstrExt) : m_strExt(pstrExt)
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_strLog = std::wstring(temp) + L"quill-opened-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + m_strExt +
                   L".log";
        ::DeleteFileW(m_strLog.c_str());
        ::SetEnvironmentVariableW(L"QUILL_OPEN_LOG", m_strLog.c_str());
        const std::wstring progId = L"QuillTest." + m_strExt;
        const std::wstring command = L"\"" + RecorderPath() + L"\" \"%1\"";
        m_bRegistered = SetDefault(L"." + m_strExt, progId) &&
                        SetDefault(progId + L"\\shell\\open\\command", command);
    }
    ~OpenRecording()
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"." + m_strExt).c_str());
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"QuillTest." + m_strExt).c_str());
        ::DeleteFileW(m_strLog.c_str());
    }
    OpenRecording(const OpenRecording&) = delete;
    OpenRecording& operator=(const OpenRecording&) = delete;

    bool IsRegistered() const { return m_bRegistered; }
    static std::wstring RecorderPath() { return TestUtil::ExeFolder() + L"\\OpenRecorder.exe"; }

    // Every path opened so far, in order.
    std::vector<std::wstring> Opened() const { return Column(0); }
    // The working folder of each opening, in the same order.
    std::vector<std::wstring> WorkingFolders() const { return Column(1); }

    // Waits until count paths were opened; the shell starts the recorder asynchronously.
    bool WaitForOpened(size_t count, DWORD ms = 10000) const
    {
        return TestUtil::WaitUntil([&] { return Opened().size() >= count; }, ms);
    }

    // Nothing was opened: gives a started recorder a moment, since it runs asynchronously.
    bool NothingOpened(DWORD ms = 700) const
    {
        return !TestUtil::WaitUntil([&] { return !Opened().empty(); }, ms);
    }

    void Clear() const { ::DeleteFileW(m_strLog.c_str()); }

private:
    std::vector<std::wstring> Column(int column) const
    {
        std::ifstream in(std::filesystem::path(m_strLog), std::ios::binary);
        std::vector<std::wstring> lines;
        for (std::string line; std::getline(in, line);) {
            const std::wstring wide = TestUtil::Wide(line);
            const size_t tab = wide.find(L'\t');
            if (column == 0) lines.push_back(wide.substr(0, tab));
            else lines.push_back(tab == std::wstring::npos ? std::wstring() : wide.substr(tab + 1));
        }
        return lines;
    }

    static bool SetDefault(const std::wstring& key, const std::wstring& value)
    {
        return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    std::wstring m_strExt;
    std::wstring m_strLog;
    bool m_bRegistered = false;
};
