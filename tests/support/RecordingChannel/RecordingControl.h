/*
 * Turns the library's exported control functions into ordinary methods: Load fills one function
 * pointer per export, and the other public methods forward to those pointers. Load has to return
 * true before any of them is used, because they don't check for null. The state they act on lives
 * inside the loaded library, so two objects that hold the same module set up and read the same
 * recorder.
 */
#pragma once
// Test-side access to the recording channel: loads LinkAgent.dll of a fixture folder (the
// same module the plug-in loads from there) and resolves its control functions.
#include "RecordingApi.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include <string>
#include <windows.h>

class RecordingControl {
public:
    // folder holds the recording LinkAgent.dll. False when it or a control function is missing.
    bool Load(const std::wstring& folder)
    {
        std::wstring path = folder + L"\\LinkAgent.dll";
        m_module = Handles::LoadLibraryBeside(path.c_str());
        if (!m_module) return false;
        // The chain stops at the first name it can't find, so after a false return the remaining
        // pointers are still null.
        return Resolve(m_reset, "Recording_Reset") && Resolve(m_setResult, "Recording_SetResult") &&
               Resolve(m_setActivity, "Recording_SetActivity") && Resolve(m_setHistory, "Recording_SetHistory") &&
               Resolve(m_setAccount, "Recording_SetAccount") && Resolve(m_setDelay, "Recording_SetDelay") &&
               Resolve(m_setThrow, "Recording_SetThrow") && Resolve(m_setHook, "Recording_SetHook") &&
               Resolve(m_calls, "Recording_Calls") && Resolve(m_callCount, "Recording_CallCount") &&
               Resolve(m_lastRecord, "Recording_LastRecord") && Resolve(m_callEvent, "Recording_CallEvent");
    }

    void Reset() const { m_reset(); }
    void SetResult(const wchar_t* operation, bool result) const { m_setResult(operation, result); }
    void SetActivity(const CActivityInfo& activity) const { m_setActivity(&activity); }
    void SetHistory(const BaseLib::CList<CUploadHistoryInfo>* history,
                    const BaseLib::CList<CDownLoadFileInfo>* downloads) const { m_setHistory(history, downloads); }
    void SetAccount(const wchar_t* account, const wchar_t* tenant) const { m_setAccount(account, tenant); }
    // With an event, ms is the longest wait and 0 means no limit; without one, ms is a plain
    // sleep.
    void SetDelay(const wchar_t* operation, DWORD ms, HANDLE event = nullptr) const { m_setDelay(operation, ms, event); }
    void SetThrow(const wchar_t* operation, bool enabled = true) const { m_setThrow(operation, enabled); }
    void SetHook(const wchar_t* operation, RecordingHook hook, void* context) const { m_setHook(operation, hook, context); }
    int CallCount(const wchar_t* operation) const { return m_callCount(operation); }
    void* LastRecord(const wchar_t* operation) const { return m_lastRecord(operation); }
    HANDLE CallEvent() const { return m_callEvent(); }

    // Every call so far, one line each.
    std::wstring Calls() const
    {
        // The first call only measures, the second writes. For a log of just "Connect()" the
        // length is 9, the buffer gets 10 characters for the NUL, and resize cuts it back to 9.
        // Both calls have to see the same log, so use this while no worker is adding to it.
        int length = m_calls(nullptr, 0);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        m_calls(&text[0], length + 1);
        text.resize(static_cast<size_t>(length));
        return text;
    }

private:
    template <typename F>
    bool Resolve(F& function, const char* name)
    {
        // GetProcAddress returns a generic function pointer, and the cast to F isn't checked
        // against the export, so the types in RecordingApi.h must match the exported signatures
        // exactly.
        function = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), name)));
        return function != nullptr;
    }

    // Keeps the library loaded; the pointers below are valid only as long as it is.
    Handles::unique_hmodule m_module;
    Recording_ResetFn m_reset = nullptr;
    Recording_SetResultFn m_setResult = nullptr;
    Recording_SetActivityFn m_setActivity = nullptr;
    Recording_SetHistoryFn m_setHistory = nullptr;
    Recording_SetAccountFn m_setAccount = nullptr;
    Recording_SetDelayFn m_setDelay = nullptr;
    Recording_SetThrowFn m_setThrow = nullptr;
    Recording_SetHookFn m_setHook = nullptr;
    Recording_CallsFn m_calls = nullptr;
    Recording_CallCountFn m_callCount = nullptr;
    Recording_LastRecordFn m_lastRecord = nullptr;
    Recording_CallEventFn m_callEvent = nullptr;
};
