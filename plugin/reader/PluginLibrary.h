#pragma once
// The plug-in as a host loads it: Quillbox.dll by its full path, its dependencies found beside
// it, and its GetReader export. The client, the benchmarks and the tests all load it this way.
#include "ModulePath.h"
#include "UniqueHandle.h"
#include "reader/IReader.h"
#include <windows.h>
#include <string>

class PluginLibrary {
public:
    PluginLibrary() = default;
    // The library at path (a full path), or Quillbox.dll in folder.
    static PluginLibrary FromPath(const std::wstring& path) { return PluginLibrary(path); }
    static PluginLibrary InFolder(const std::wstring& folder) { return PluginLibrary(folder + L"\\Quillbox.dll"); }

    bool IsLoaded() const { return static_cast<bool>(m_module); }
    // Null when the library or its export is missing.
    GetReaderFn GetReaderEntry() const { return m_getReader; }
    // 0, or the system error of the failed load or of the missing export.
    DWORD GetError() const { return m_dwError; }
    HMODULE GetModule() const { return m_module.Get(); }
    // Gives the module reference up, for a caller that keeps the library to the end of the process.
    HMODULE Release() { m_getReader = nullptr; return m_module.Release(); }

private:
    explicit PluginLibrary(const std::wstring& path) : m_module(Handles::LoadLibraryBeside(path.c_str()))
    {
        if (!m_module) {
            m_dwError = ::GetLastError();
            return;
        }
        m_getReader = reinterpret_cast<GetReaderFn>(reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), "GetReader")));
        if (!m_getReader) m_dwError = ::GetLastError();
    }

    Handles::unique_hmodule m_module;
    GetReaderFn m_getReader = nullptr;
    DWORD m_dwError = 0;
};
