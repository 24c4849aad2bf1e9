/*
 * Gives tests a base class for channels in which no operation succeeds, so a derived test class
 * writes only the operations its case depends on. No argument is read and no output parameter is
 * filled, so a caller sees only the return value, and its own variables and lists keep what they
 * held before.
 */
#pragma once
// A channel proxy that answers every operation with false or nothing; tests override what
// they need.
#include <windows.h>
#include "reader/IChannelProxy.h"

class TestChannel : public IChannelProxy {
public:
    // Virtual, so deleting a derived test channel through a TestChannel pointer also runs the
    // derived destructor.
    virtual ~TestChannel() = default;
    bool Connect() override { return false; }
    int GetVersion() override { return 0; }
    void UpdateFileState(int, int, const wchar_t*, int) override {}
    bool DownloadForm(CFormFileInfo*, int) override { return false; }
    bool DownloadUploadFile(CUploadFileInfo*, int) override { return false; }
    bool DownloadFile(CDownLoadFileInfo*, int) override { return false; }
    bool ReportForms(int, const wchar_t*, BaseLib::CList<CFormFileInfo>*, int) override { return false; }
    bool UploadFiles(int, const wchar_t*, BaseLib::CList<CUploadFileInfo>*, int) override { return false; }
    void AddFormFile(CFormFileInfo*) override {}
    void AddUploadFile(CUploadFileInfo*) override {}
    void SaveUploadFile(const wchar_t*, CUploadFileInfo*) override {}
    void UpdateFormFile(CFormFileInfo*) override {}
    void SaveFormFile(const wchar_t*, CFormFileInfo*) override {}
    bool GetActivityInfo(int, CActivityInfo*) override { return false; }
    // The count and both lists stay as the caller passed them; a test that needs history must
    // override this and fill them.
    bool QueryHistory(int, const wchar_t*, int, int*, BaseLib::CList<CUploadHistoryInfo>*,
                      BaseLib::CList<CDownLoadFileInfo>*) override { return false; }
    void ReportEvent(int, const wchar_t*, const wchar_t*, int, int) override {}
    void ReportCompletion(const wchar_t*, int) override {}
    void MarkRead(const wchar_t*, int) override {}
    bool GetAccountInfo(BaseLib::CTString*, BaseLib::CTString*, BaseLib::CTString*, BaseLib::CTString*,
                        BaseLib::CTString*) override { return false; }
};
