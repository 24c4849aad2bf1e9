#pragma once
// The channel service's interface, as LinkAgent.dll's export "GetChannelProxy" returns it.
// The slot order is a binary contract with the service: the plug-in calls through the
// function table by position, so never insert, remove or reorder a slot. Slots the
// plug-in does not call are kept so that the others stay where the service has them.
// The proxy is owned by the service and never released.
// windows.h maps ReportEvent to ReportEventW; including it here first gives slot 21 one
// name in every file, whatever else that file includes.
#include <windows.h>
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"

class CActivityInfo;
class CDownLoadFileInfo;
class CUploadFileInfo;
class CFormFileInfo;
class CUploadHistoryInfo;

class IChannelProxy {
public:
    /* 0 */ virtual bool Connect() = 0;
    /* 1 */ virtual int GetVersion() = 0;
    // kind: a FileStateKind.
    /* 2 */ virtual void UpdateFileState(int id, int state, const wchar_t* info, int kind) = 0;
    /* 3 */ virtual bool Reserved3() { return false; }
    // Positions 4 to 8 run on the progress window's worker thread.
    /* 4 */ virtual bool DownloadForm(CFormFileInfo* form, int contextCode) = 0;
    /* 5 */ virtual bool DownloadUploadFile(CUploadFileInfo* upload, int contextCode) = 0;
    // Takes a CDownLoadFileInfo or the CDownLoadFileInfo part of a CFeedBackFileInfo.
    /* 6 */ virtual bool DownloadFile(CDownLoadFileInfo* file, int contextCode) = 0;
    /* 7 */ virtual bool ReportForms(int contextId, const wchar_t* contextText,
                                     BaseLib::CList<CFormFileInfo>* forms, int contextCode) = 0;
    /* 8 */ virtual bool UploadFiles(int contextId, const wchar_t* contextText,
                                     BaseLib::CList<CUploadFileInfo>* files, int contextCode) = 0;
    /* 9 */ virtual void AddFormFile(CFormFileInfo* form) = 0;
    /* 10 */ virtual void AddUploadFile(CUploadFileInfo* upload) = 0;
    /* 11 */ virtual bool Reserved11() { return false; }
    /* 12 */ virtual void SaveUploadFile(const wchar_t* path, CUploadFileInfo* upload) = 0;
    /* 13 */ virtual void UpdateFormFile(CFormFileInfo* form) = 0;
    /* 14 */ virtual bool Reserved14() { return false; }
    /* 15 */ virtual bool Reserved15() { return false; }
    /* 16 */ virtual void SaveFormFile(const wchar_t* path, CFormFileInfo* form) = 0;
    /* 17 */ virtual bool GetActivityInfo(int activity, CActivityInfo* info) = 0;
    /* 18 */ virtual bool Reserved18() { return false; }
    /* 19 */ virtual bool Reserved19() { return false; }
    // Fills both owning lists; unread receives a count the plug-in does not read.
    /* 20 */ virtual bool QueryHistory(int contextId, const wchar_t* contextText, int contextCode,
                                      int* unread, BaseLib::CList<CUploadHistoryInfo>* history,
                                      BaseLib::CList<CDownLoadFileInfo>* downloads) = 0;
    // item may be null; eventCode is a ChannelEvent.
    /* 21 */ virtual void ReportEvent(int contextId, const wchar_t* contextText, const wchar_t* item,
                                     int eventCode, int contextCode) = 0;
    // code is a CompletionCode.
    /* 22 */ virtual void ReportCompletion(const wchar_t* taskId, int code) = 0;
    /* 23 */ virtual void MarkRead(const wchar_t* activity, int flag) = 0;
    /* 24 */ virtual bool Reserved24() { return false; }
    /* 25 */ virtual bool Reserved25() { return false; }
    /* 26 */ virtual bool Reserved26() { return false; }
    /* 27 */ virtual bool Reserved27() { return false; }
    /* 28 */ virtual bool Reserved28() { return false; }
    /* 29 */ virtual bool Reserved29() { return false; }
    /* 30 */ virtual bool Reserved30() { return false; }
    /* 31 */ virtual bool Reserved31() { return false; }
    // account and tenant are secrets of the user: never log them.
    /* 32 */ virtual bool GetAccountInfo(BaseLib::CTString* account, BaseLib::CTString* tenant,
                                        BaseLib::CTString* userName, BaseLib::CTString* taxNumber,
                                        BaseLib::CTString* serverAddress) = 0;

protected:
    ~IChannelProxy() = default;
};

// Numbers of the contract that the service and its peers read.

// ReportEvent's event code.
enum ChannelEvent : int {
    kEventDownloaded = 1,   // a tax-patch file arrived
    kEventOpened = 2,       // the activity was read, or a downloaded file was opened
    kEventActivityDone = 3, // every page is done
};

// ReportCompletion's code. Not the completion state itself: "all done" is 1, "partly" 2.
enum CompletionCode : int {
    kCompletionCodeNothing = 0,
    kCompletionCodeAllDone = 1,
    kCompletionCodePartly = 2,
};

// UpdateFileState's kind.
enum FileStateKind : int {
    kFileStateFile = 1, // feedback and upload rows
    kFileStateForm = 2, // form rows
};

// The channel library's only required export.
using GetChannelProxyFn = IChannelProxy* (*)();

// Optional exports of a channel library that can write many state reports (UpdateFileState,
// SaveUploadFile, SaveFormFile, MarkRead, ReportCompletion) in one durable write: the reports
// made between open and close are on disk when close returns TRUE. Opens nest. A library
// without them writes each report on its own, so a client that finds neither loses nothing.
constexpr char kOpenReportBatchExport[] = "OpenReportBatch";
constexpr char kCloseReportBatchExport[] = "CloseReportBatch";
using OpenReportBatchFn = void (*)();
using CloseReportBatchFn = BOOL (*)();
