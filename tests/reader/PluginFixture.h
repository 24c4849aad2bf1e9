#pragma once
// Quillbox.dll loaded from a fixture folder, reached only through its GetReader export.
#include "RecordingControl.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include "reader/IReader.h"
#include "reader/PluginLibrary.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

std::wstring FixtureFolder(const wchar_t* name);
std::wstring TempFilePath(const wchar_t* prefix);
std::string ReadWholeFile(const std::wstring& path);
int CountOccurrences(const std::string& text, const std::string& part);
// Runs the thread's messages for ms milliseconds (windows close asynchronously).
void PumpMessages(DWORD ms);
int CountVisibleWindows();
// The visible detail windows of this process.
std::vector<HWND> VisibleDetailWindows();
// Pumps until no window of this process is visible, at most maxMs.
void PumpUntilWindowsGone(DWORD maxMs);

// Releases a reader at the end of a scope unless handed back.
class ReaderRef {
public:
    explicit ReaderRef(IReader* reader = nullptr) : m_pReader(reader) {}
    ~ReaderRef() { if (m_pReader) m_pReader->Release(); }
    ReaderRef(const ReaderRef&) = delete;
    ReaderRef& operator=(const ReaderRef&) = delete;
    IReader* operator->() const { return m_pReader; }
    IReader* Get() const { return m_pReader; }
    long Release() { IReader* reader = m_pReader; m_pReader = nullptr; return reader->Release(); }
private:
    IReader* m_pReader;
};

class PluginFixture : public ::testing::Test {
protected:
    // Loads <fixture>\Quillbox.dll; the recording channel's controls too when present.
    void Load(const wchar_t* fixture);
    // Loads the recording fixture, whose channel answers an activity that is open today.
    void LoadRecordingWithActivity();
    void TearDown() override;
    IReader* NewReader() const { return m_getReader(); }

    std::wstring m_strFolder;
    RecordingControl m_recording;
    PluginLibrary m_plugin;
    GetReaderFn m_getReader = nullptr;
};
