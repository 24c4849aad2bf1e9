#pragma once
// The control functions of the recording test channel (exported with C linkage by
// LinkAgent.dll of the "recording" fixture). Tests reach them through RecordingControl.h.
#include "BaseLib/CList.h"
#include "data/Records.h"
#include <windows.h>

// Called instead of the stored answer of an operation; record is the operation's first
// record argument (or list), or null. Returns the operation's bool result.
using RecordingHook = bool (*)(const wchar_t* operation, void* record, void* context);

extern "C" {
using Recording_ResetFn = void (*)();
// The operation's answer when no hook is set. "GetChannelProxy" false makes the export answer
// no proxy from then on, as a library without its service does.
using Recording_SetResultFn = void (*)(const wchar_t* operation, bool result);
using Recording_SetActivityFn = void (*)(const CActivityInfo* activity);
using Recording_SetHistoryFn = void (*)(const BaseLib::CList<CUploadHistoryInfo>* history,
                                        const BaseLib::CList<CDownLoadFileInfo>* downloads);
using Recording_SetAccountFn = void (*)(const wchar_t* account, const wchar_t* tenant);
// The operation waits until event is set or ms have passed (INFINITE allowed with an event).
using Recording_SetDelayFn = void (*)(const wchar_t* operation, DWORD ms, HANDLE event);
// The operation throws a C++ exception instead of answering. With this toolchain (DWARF
// unwinding, libgcc linked statically into every module) the exception cannot leave the
// channel's module: the process ends. Use it in death tests only.
using Recording_SetThrowFn = void (*)(const wchar_t* operation, bool enabled);
using Recording_SetHookFn = void (*)(const wchar_t* operation, RecordingHook hook, void* context);
// Every call so far, one line each ("GetActivityInfo(123)"), joined by '\n'. Returns the
// characters needed without the NUL; the text is written only when it fits size.
using Recording_CallsFn = int (*)(wchar_t* buffer, int size);
using Recording_CallCountFn = int (*)(const wchar_t* operation);
// The record argument of the operation's last call, or null.
using Recording_LastRecordFn = void* (*)(const wchar_t* operation);
// Signalled whenever a call is logged (auto-reset), for tests that wait on a worker.
using Recording_CallEventFn = HANDLE (*)();
}
