#pragma once
// A temporary store folder and LinkAgent.dll loaded over it, as the plug-in loads it.
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace StoreTest {

using TestUtil::ExeFolder;
std::wstring Join(const std::wstring& folder, const std::wstring& name);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool ReadBytes(const std::wstring& path, std::string& bytes);
std::string ReadOrEmpty(const std::wstring& path);
bool Exists(const std::wstring& path);
void MakeFolder(const std::wstring& path);
void RemoveTree(const std::wstring& path);
std::vector<std::wstring> FileNames(const std::wstring& folder);   // sorted, no folders
std::string Utf8(const wchar_t* text);
int CountLines(const std::string& text);

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // FreeLibrary then LoadLibrary: what the store holds must survive it.
    void ReloadChannel();
    std::wstring StorePath(const std::wstring& relative) const { return Join(m_strStore, relative); }
    void WriteStore(const std::wstring& relative, const std::string& bytes);
    void WriteSettings(const std::string& json) { WriteStore(L"settings.json", json); }
    int LogLines() const { return CountLines(ReadOrEmpty(m_strLog)); }

    std::wstring m_strRoot;    // temporary folder holding the store, the log and local folders
    std::wstring m_strStore;
    std::wstring m_strLocal;   // a user's folder outside the store
    std::wstring m_strLog;
    Handles::unique_hmodule m_channel;
    IChannelProxy* m_pProxy = nullptr;
};

} // namespace StoreTest
