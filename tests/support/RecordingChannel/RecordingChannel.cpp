/*
 * Answers every proxy call the way a test arranged it and keeps a log of what was asked.
 * GetChannelProxy hands out one stateless proxy whose methods turn their arguments into log text
 * and pass it to a single shared Recorder; the Recording_ exports edit and read that same
 * Recorder. A call is logged first, then may wait, throw or ask a hook, and only a true result
 * copies stored records into the caller's outputs. One mutex guards the stored state. Activity,
 * history and downloads go in and out as deep copies, so neither side depends on the other's
 * records.
 */
#include "RecordingApi.h"
#include "UniqueHandle.h"
#include "reader/IChannelProxy.h"
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// How one operation behaves; the defaults answer true at once. When several fields are set, the
// wait comes first, then bThrow wins over pHook, and pHook wins over bResult, so a result set
// beside a hook has no effect.
struct Behaviour {
    bool bResult = true;
    bool bThrow = false;
    DWORD dwDelay = 0;
    HANDLE hEvent = nullptr; // the test's event, not owned
    RecordingHook pHook = nullptr;
    void* pContext = nullptr;
};

// Null and empty text stay apart in the log: null gives the bare word null, an empty text gives a
// pair of quotes.
std::wstring Quote(const wchar_t* text)
{
    if (!text) return L"null";
    return L"\"" + std::wstring(text) + L"\"";
}

// A record is logged by id and file name alone: id 7 with the name a.doc gives {7,"a.doc"}.
std::wstring Record(const CFileInfo* file)
{
    if (!file) return L"null";
    return L"{" + std::to_wstring(file->m_nId) + L"," + Quote(file->m_strFileName) + L"}";
}

// Makes one bracketed argument of the whole list, for example [{7,"a.doc"},null] for a record
// followed by a null entry. An empty list gives [], a missing list gives null.
template <typename T>
std::wstring RecordList(const BaseLib::CList<T>* list)
{
    if (!list) return L"null";
    std::wstring text = L"[";
    for (int i = 0; i < list->GetSize(); ++i) {
        if (i) text += L",";
        text += Record(list->GetAt(i));
    }
    return text + L"]";
}

void CopyActivity(const CActivityInfo& from, CActivityInfo& to);

// Replaces the content of to with deep copies. Null entries are kept as null, so an index means
// the same record in both lists.
template <typename T>
void CopyFileList(const BaseLib::CList<T>& from, BaseLib::CList<T>& to)
{
    to.Empty();
    for (int i = 0; i < from.GetSize(); ++i) {
        const T* source = from.GetAt(i);
        if (!source) {
            to.Add(nullptr);
            continue;
        }
        // The unique_ptr owns the copy until release() hands it to the list, so an exception while
        // the fields are copied doesn't leak it.
        auto copy = std::make_unique<T>();
        copy->CopyFrom(source);
        // Download copies keep the target's file id; a test record means all of it.
        copy->m_nFileId = source->m_nFileId;
        copy->m_nTaskId = source->m_nTaskId;
        to.Add(copy.release());
    }
}

// Carries over the id, type and params and nothing else, so a field added to CRequirement has to
// be added here before tests can rely on it.
void CopyRequirements(const BaseLib::CList<CRequirement>& from, BaseLib::CList<CRequirement>& to)
{
    to.Empty();
    for (int i = 0; i < from.GetSize(); ++i) {
        const CRequirement* source = from.GetAt(i);
        if (!source) {
            to.Add(nullptr);
            continue;
        }
        auto copy = std::make_unique<CRequirement>();
        copy->m_nId = source->m_nId;
        copy->m_nType = source->m_nType;
        copy->m_strParams = source->m_strParams;
        to.Add(copy.release());
    }
}

void CopyFeedBackFiles(const BaseLib::CList<CFeedBackFileInfo>& from, BaseLib::CList<CFeedBackFileInfo>& to)
{
    to.Empty();
    for (int i = 0; i < from.GetSize(); ++i) {
        const CFeedBackFileInfo* source = from.GetAt(i);
        if (!source) {
            to.Add(nullptr);
            continue;
        }
        auto copy = std::make_unique<CFeedBackFileInfo>();
        copy->CopyFrom(source);
        // Assigned after CopyFrom so that these four fields match the source whatever CopyFrom
        // itself carries over.
        copy->m_nFileId = source->m_nFileId;
        copy->m_nTaskId = source->m_nTaskId;
        copy->m_nDownloadId = source->m_nDownloadId;
        copy->m_strDisplayName = source->m_strDisplayName;
        to.Add(copy.release());
    }
}

void CopyFeedBack(const BaseLib::CList<CFeedBackInfo>& from, BaseLib::CList<CFeedBackInfo>& to)
{
    to.Empty();
    for (int i = 0; i < from.GetSize(); ++i) {
        const CFeedBackInfo* source = from.GetAt(i);
        if (!source) {
            to.Add(nullptr);
            continue;
        }
        auto copy = std::make_unique<CFeedBackInfo>();
        // The nested list is copied record by record too, so the new feedback shares no file
        // records with its source.
        CopyFeedBackFiles(source->m_lstFile, copy->m_lstFile);
        copy->m_nSpare1 = source->m_nSpare1;
        copy->m_nSpare2 = source->m_nSpare2;
        copy->m_strSpare1 = source->m_strSpare1;
        copy->m_strSpare2 = source->m_strSpare2;
        copy->m_strSpare3 = source->m_strSpare3;
        copy->m_strSpare4 = source->m_strSpare4;
        to.Add(copy.release());
    }
}

// Unlike the other list copies, this one appends: to isn't emptied and null entries are skipped. A
// target holding 2 entries and a source of 3 with one null among them end as a list of 4.
void CopyHistory(const BaseLib::CList<CUploadHistoryInfo>& from, BaseLib::CList<CUploadHistoryInfo>& to)
{
    for (int i = 0; i < from.GetSize(); ++i) {
        const CUploadHistoryInfo* source = from.GetAt(i);
        if (!source) continue;
        auto copy = std::make_unique<CUploadHistoryInfo>();
        copy->m_nFileId = source->m_nFileId;
        copy->m_nRequirementId = source->m_nRequirementId;
        copy->m_strServerRef = source->m_strServerRef;
        copy->m_strFileName = source->m_strFileName;
        copy->m_strInfo = source->m_strInfo;
        to.Add(copy.release());
    }
}

// from and to must be different objects, since each list of to is emptied before the one in from
// is read. A field added to CActivityInfo but not here would keep the target's old value without
// any error.
void CopyActivity(const CActivityInfo& from, CActivityInfo& to)
{
    CopyFileList(from.m_lstDownload, to.m_lstDownload);
    CopyFileList(from.m_lstUpload, to.m_lstUpload);
    CopyFileList(from.m_lstForm, to.m_lstForm);
    CopyRequirements(from.m_lstRequirement, to.m_lstRequirement);
    CopyFeedBack(from.m_lstFeedBack, to.m_lstFeedBack);
    to.m_nTaskId = from.m_nTaskId;
    to.m_nContextId = from.m_nContextId;
    to.m_strTitle = from.m_strTitle;
    to.m_strSpare1 = from.m_strSpare1;
    to.m_strSpare2 = from.m_strSpare2;
    to.m_strSpare3 = from.m_strSpare3;
    to.m_strSpare4 = from.m_strSpare4;
    to.m_strSpare5 = from.m_strSpare5;
    to.m_strStartDate = from.m_strStartDate;
    to.m_strEndDate = from.m_strEndDate;
    to.m_strSpare6 = from.m_strSpare6;
    to.m_strContextText = from.m_strContextText;
    to.m_strSpare7 = from.m_strSpare7;
    to.m_nSpare = from.m_nSpare;
    to.m_strContent = from.m_strContent;
    to.m_nContextCode = from.m_nContextCode;
    to.m_bValid = from.m_bValid;
    to.m_bRead = from.m_bRead;
    to.m_nCompletion = from.m_nCompletion;
}

// What the tests set and what the channel saw. Transfers call in from a worker thread.
class Recorder {
public:
    // Auto-reset, unsignalled and unnamed. One wait uses up the signal, and several calls logged
    // before anyone waits leave just one signal, so a test should check the log or the count after
    // waking instead of counting wake-ups.
    Recorder() : m_hCallEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    // Goes back to the starting state. A call that has already copied its behaviour still finishes
    // with that copy, and a signal pending on the call event stays pending.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lstCalls.clear();
        m_behaviour.clear();
        m_lastRecord.clear();
        m_activity = std::make_unique<CActivityInfo>();
        m_history = std::make_unique<BaseLib::CList<CUploadHistoryInfo>>();
        m_downloads = std::make_unique<BaseLib::CList<CDownLoadFileInfo>>();
        m_strAccount = L"account";
        m_strTenant = L"tenant";
    }

    // Logs the call, then waits, throws or answers as the test asked.
    bool Call(const wchar_t* operation, const std::wstring& arguments, void* record)
    {
        // A copy, because the wait and the hook run after the lock is released. Holding the mutex
        // there would stall other calls and the test's control functions, and a hook that used one
        // of those functions would deadlock, as std::mutex isn't recursive.
        Behaviour behaviour;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lstCalls.push_back(std::wstring(operation) + L"(" + arguments + L")");
            // Stored even when null, so a later call without a record replaces the earlier
            // pointer.
            m_lastRecord[operation] = record;
            // The map adds a default entry for an operation no test has set up, and that entry
            // answers true.
            behaviour = m_behaviour[operation];
        }
        ::SetEvent(m_hCallEvent.Get());
        // The signal is sent after logging and before this wait, so a test can tell that a worker
        // has entered the call and is held there. With an event, a delay of 0 waits without limit
        // and 500 gives up after 500 ms; in both cases the call then goes on to its answer.
        // Without an event the delay is a plain sleep.
        if (behaviour.hEvent)
            ::WaitForSingleObject(behaviour.hEvent, behaviour.dwDelay ? behaviour.dwDelay : INFINITE);
        else if (behaviour.dwDelay)
            ::Sleep(behaviour.dwDelay);
        if (behaviour.bThrow) throw std::runtime_error("recording channel asked to throw");
        if (behaviour.pHook) return behaviour.pHook(operation, record, behaviour.pContext);
        return behaviour.bResult;
    }

    // The stored answer of an operation, without a call.
    bool ResultOf(const wchar_t* operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_behaviour.find(operation);
        // An operation nobody has set up counts as true, and find() avoids adding an entry for it.
        return found == m_behaviour.end() || found->second.bResult;
    }

    // Runs change under the lock, so it must not call back into the Recorder. Fields it doesn't
    // touch keep their earlier setting. The new values apply from the next call on, because a
    // running call works from its own copy.
    template <typename F>
    void Edit(const wchar_t* operation, F change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_behaviour[operation]);
    }

    // Starts from a fresh record, so nothing of the previous activity remains, and null leaves it
    // empty.
    void SetActivity(const CActivityInfo* activity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_activity = std::make_unique<CActivityInfo>();
        if (activity) CopyActivity(*activity, *m_activity);
    }

    void FillActivity(CActivityInfo& target)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CopyActivity(*m_activity, target);
    }

    // Both lists are replaced each time. Passing null for one leaves it empty, so setting a
    // history with null downloads also drops the downloads stored before.
    void SetHistory(const BaseLib::CList<CUploadHistoryInfo>* history, const BaseLib::CList<CDownLoadFileInfo>* downloads)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_history = std::make_unique<BaseLib::CList<CUploadHistoryInfo>>();
        m_downloads = std::make_unique<BaseLib::CList<CDownLoadFileInfo>>();
        if (history) CopyHistory(*history, *m_history);
        if (downloads) CopyFileList(*downloads, *m_downloads);
    }

    void FillHistory(BaseLib::CList<CUploadHistoryInfo>* history, BaseLib::CList<CDownLoadFileInfo>* downloads)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (history) CopyHistory(*m_history, *history);
        if (downloads) {
            // CopyFileList empties its target, which would lose what the caller already has in
            // downloads. Copying into a local list and moving the entries across appends them
            // instead, in stored order; each Detach(0) shortens the local list until the loop
            // ends.
            BaseLib::CList<CDownLoadFileInfo> copies;
            CopyFileList(*m_downloads, copies);
            while (copies.GetSize() > 0) downloads->Add(copies.Detach(0));
        }
    }

    // Null is stored as empty text, since a std::wstring can't be assigned from a null pointer.
    void SetAccount(const wchar_t* account, const wchar_t* tenant)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strAccount = account ? account : L"";
        m_strTenant = tenant ? tenant : L"";
    }

    // Either output may be null and is then skipped. Both are read under one lock, so account and
    // tenant come from the same SetAccount.
    void FillAccount(BaseLib::CTString* account, BaseLib::CTString* tenant)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (account) *account = m_strAccount.c_str();
        if (tenant) *tenant = m_strTenant.c_str();
    }

    int Calls(wchar_t* buffer, int size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::wstring text;
        for (size_t i = 0; i < m_lstCalls.size(); ++i) {
            if (i) text += L"\n";
            text += m_lstCalls[i];
        }
        int length = static_cast<int>(text.size());
        // The terminating NUL needs room as well: "Connect()" is 9 characters long and is copied
        // only when size is at least 10. Otherwise the buffer stays untouched and the returned
        // length tells the caller how much to allocate.
        if (buffer && size > length) wcscpy(buffer, text.c_str());
        return length;
    }

    int CallCount(const wchar_t* operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The bracket ends the name, so asking for Reserved1 doesn't count the lines of
        // Reserved11. Only the start of a line is compared, so a name inside an argument isn't
        // counted either.
        std::wstring prefix = std::wstring(operation) + L"(";
        int count = 0;
        for (const std::wstring& line : m_lstCalls)
            if (line.compare(0, prefix.size(), prefix) == 0) ++count;
        return count;
    }

    // Returns the pointer the caller of the operation passed, not a copy, so it can be used only
    // while that caller keeps the record alive. Null means no call yet or a last call without a
    // record.
    void* LastRecord(const wchar_t* operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_lastRecord.find(operation);
        return found == m_lastRecord.end() ? nullptr : found->second;
    }

    HANDLE CallEvent() const { return m_hCallEvent.Get(); }

private:
    // Guards the members below except the event handle, which is created in the constructor and
    // not replaced afterwards.
    std::mutex m_mutex;
    std::vector<std::wstring> m_lstCalls;
    std::map<std::wstring, Behaviour> m_behaviour;
    std::map<std::wstring, void*> m_lastRecord;
    // Created up front so that the channel can answer before any Reset; the Fill methods
    // dereference these pointers without a check.
    std::unique_ptr<CActivityInfo> m_activity = std::make_unique<CActivityInfo>();
    std::unique_ptr<BaseLib::CList<CUploadHistoryInfo>> m_history = std::make_unique<BaseLib::CList<CUploadHistoryInfo>>();
    std::unique_ptr<BaseLib::CList<CDownLoadFileInfo>> m_downloads = std::make_unique<BaseLib::CList<CDownLoadFileInfo>>();
    std::wstring m_strAccount = L"account";
    std::wstring m_strTenant = L"tenant";
    Handles::unique_handle m_hCallEvent;
};

// Built on first use, which C++ makes thread-safe, so it doesn't matter whether a control function
// or a proxy call arrives first.
Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

std::wstring Num(int value)
{
    return std::to_wstring(value);
}

// Methods without a return value drop the answer, but a delay, hook or throw set for them still
// takes effect.
class RecordingProxy final : public IChannelProxy {
public:
    bool Connect() override { return Call(L"Connect", L"", nullptr); }
    // The bool answer becomes the version number: 1 by default, 0 when the stored result or the
    // hook says false.
    int GetVersion() override { return Call(L"GetVersion", L"", nullptr) ? 1 : 0; }
    void UpdateFileState(int id, int state, const wchar_t* info, int kind) override
    {
        Call(L"UpdateFileState", Num(id) + L"," + Num(state) + L"," + Quote(info) + L"," + Num(kind), nullptr);
    }
    bool Reserved3() override { return Call(L"Reserved3", L"", nullptr); }
    bool DownloadForm(CFormFileInfo* form, int contextCode) override
    {
        return Call(L"DownloadForm", Record(form) + L"," + Num(contextCode), form);
    }
    bool DownloadUploadFile(CUploadFileInfo* upload, int contextCode) override
    {
        return Call(L"DownloadUploadFile", Record(upload) + L"," + Num(contextCode), upload);
    }
    bool DownloadFile(CDownLoadFileInfo* file, int contextCode) override
    {
        return Call(L"DownloadFile", Record(file) + L"," + Num(contextCode), file);
    }
    bool ReportForms(int contextId, const wchar_t* contextText, BaseLib::CList<CFormFileInfo>* forms, int contextCode) override
    {
        // The list itself is the operation's record here, so a hook has to cast its void pointer
        // to the CList type, not to a single CFormFileInfo.
        return Call(L"ReportForms", Num(contextId) + L"," + Quote(contextText) + L"," + RecordList(forms) + L"," + Num(contextCode), forms);
    }
    bool UploadFiles(int contextId, const wchar_t* contextText, BaseLib::CList<CUploadFileInfo>* files, int contextCode) override
    {
        return Call(L"UploadFiles", Num(contextId) + L"," + Quote(contextText) + L"," + RecordList(files) + L"," + Num(contextCode), files);
    }
    void AddFormFile(CFormFileInfo* form) override { Call(L"AddFormFile", Record(form), form); }
    void AddUploadFile(CUploadFileInfo* upload) override { Call(L"AddUploadFile", Record(upload), upload); }
    bool Reserved11() override { return Call(L"Reserved11", L"", nullptr); }
    void SaveUploadFile(const wchar_t* path, CUploadFileInfo* upload) override
    {
        Call(L"SaveUploadFile", Quote(path) + L"," + Record(upload), upload);
    }
    void UpdateFormFile(CFormFileInfo* form) override { Call(L"UpdateFormFile", Record(form), form); }
    bool Reserved14() override { return Call(L"Reserved14", L"", nullptr); }
    bool Reserved15() override { return Call(L"Reserved15", L"", nullptr); }
    void SaveFormFile(const wchar_t* path, CFormFileInfo* form) override
    {
        Call(L"SaveFormFile", Quote(path) + L"," + Record(form), form);
    }
    bool GetActivityInfo(int activity, CActivityInfo* info) override
    {
        bool result = Call(L"GetActivityInfo", Num(activity), info);
        // Runs after any hook, so a hook that fills info and returns true has its values
        // overwritten by the stored activity. Values it writes before returning false are left
        // alone.
        if (result && info) TheRecorder().FillActivity(*info);
        return result;
    }
    bool Reserved18() override { return Call(L"Reserved18", L"", nullptr); }
    bool Reserved19() override { return Call(L"Reserved19", L"", nullptr); }
    bool QueryHistory(int contextId, const wchar_t* contextText, int contextCode, int* unread,
                      BaseLib::CList<CUploadHistoryInfo>* history, BaseLib::CList<CDownLoadFileInfo>* downloads) override
    {
        bool result = Call(L"QueryHistory", Num(contextId) + L"," + Quote(contextText) + L"," + Num(contextCode), history);
        // Written before the result is looked at, so a false answer leaves a defined count too.
        if (unread) *unread = 0;
        // Both lists are appended to, so entries a hook has added to history stay in front of the
        // stored ones.
        if (result) TheRecorder().FillHistory(history, downloads);
        return result;
    }
    void ReportEvent(int contextId, const wchar_t* contextText, const wchar_t* item, int eventCode, int contextCode) override
    {
        Call(L"ReportEvent", Num(contextId) + L"," + Quote(contextText) + L"," + Quote(item) + L"," + Num(eventCode) + L"," + Num(contextCode), nullptr);
    }
    void ReportCompletion(const wchar_t* taskId, int code) override
    {
        Call(L"ReportCompletion", Quote(taskId) + L"," + Num(code), nullptr);
    }
    void MarkRead(const wchar_t* activity, int flag) override
    {
        Call(L"MarkRead", Quote(activity) + L"," + Num(flag), nullptr);
    }
    bool Reserved24() override { return Call(L"Reserved24", L"", nullptr); }
    bool Reserved25() override { return Call(L"Reserved25", L"", nullptr); }
    bool Reserved26() override { return Call(L"Reserved26", L"", nullptr); }
    bool Reserved27() override { return Call(L"Reserved27", L"", nullptr); }
    bool Reserved28() override { return Call(L"Reserved28", L"", nullptr); }
    bool Reserved29() override { return Call(L"Reserved29", L"", nullptr); }
    bool Reserved30() override { return Call(L"Reserved30", L"", nullptr); }
    bool Reserved31() override { return Call(L"Reserved31", L"", nullptr); }
    // The account texts are secrets: the log line never shows them.
    bool GetAccountInfo(BaseLib::CTString* account, BaseLib::CTString* tenant, BaseLib::CTString* userName,
                        BaseLib::CTString* taxNumber, BaseLib::CTString* serverAddress) override
    {
        bool result = Call(L"GetAccountInfo", L"", nullptr);
        // Account and tenant are the only outputs filled; the other three texts stay as the caller
        // passed them.
        if (result) TheRecorder().FillAccount(account, tenant);
        return result;
    }

private:
    static bool Call(const wchar_t* operation, const std::wstring& arguments, void* record)
    {
        return TheRecorder().Call(operation, arguments, record);
    }
};

// Has static lifetime and is handed out on each successful GetChannelProxy, so callers must not
// delete it.
RecordingProxy g_proxy;

} // namespace

#define RECORDING_EXPORT extern "C" __declspec(dllexport)

// No proxy while a test has set the result of "GetChannelProxy" to false, as a channel
// library without its service would answer; the call is not logged.
RECORDING_EXPORT IChannelProxy* GetChannelProxy() { return TheRecorder().ResultOf(L"GetChannelProxy") ? &g_proxy : nullptr; }

// The optional report batch exports, logged like the proxy's calls; close answers as set.
RECORDING_EXPORT void OpenReportBatch() { TheRecorder().Call(L"OpenReportBatch", L"", nullptr); }
RECORDING_EXPORT BOOL CloseReportBatch() { return TheRecorder().Call(L"CloseReportBatch", L"", nullptr) ? TRUE : FALSE; }

RECORDING_EXPORT void Recording_Reset() { TheRecorder().Reset(); }

// For "GetChannelProxy" this is the only setting that counts: that export reads the result through
// ResultOf and doesn't go through Call, so a delay, throw or hook has no effect on it.
RECORDING_EXPORT void Recording_SetResult(const wchar_t* operation, bool result)
{
    TheRecorder().Edit(operation, [&](Behaviour& b) { b.bResult = result; });
}

RECORDING_EXPORT void Recording_SetActivity(const CActivityInfo* activity) { TheRecorder().SetActivity(activity); }

RECORDING_EXPORT void Recording_SetHistory(const BaseLib::CList<CUploadHistoryInfo>* history,
                                           const BaseLib::CList<CDownLoadFileInfo>* downloads)
{
    TheRecorder().SetHistory(history, downloads);
}

RECORDING_EXPORT void Recording_SetAccount(const wchar_t* account, const wchar_t* tenant)
{
    TheRecorder().SetAccount(account, tenant);
}

// Sets both values together, so 0 with a null event removes the delay. The handle is borrowed and
// has to stay open until each call that may be waiting on it has returned.
RECORDING_EXPORT void Recording_SetDelay(const wchar_t* operation, DWORD ms, HANDLE event)
{
    TheRecorder().Edit(operation, [&](Behaviour& b) { b.dwDelay = ms; b.hEvent = event; });
}

RECORDING_EXPORT void Recording_SetThrow(const wchar_t* operation, bool enabled)
{
    TheRecorder().Edit(operation, [&](Behaviour& b) { b.bThrow = enabled; });
}

// A null hook brings back the stored result. The hook runs on the thread that called the
// operation, and context must stay valid for as long as such calls can happen.
RECORDING_EXPORT void Recording_SetHook(const wchar_t* operation, RecordingHook hook, void* context)
{
    TheRecorder().Edit(operation, [&](Behaviour& b) { b.pHook = hook; b.pContext = context; });
}

RECORDING_EXPORT int Recording_Calls(wchar_t* buffer, int size) { return TheRecorder().Calls(buffer, size); }

RECORDING_EXPORT int Recording_CallCount(const wchar_t* operation) { return TheRecorder().CallCount(operation); }

RECORDING_EXPORT void* Recording_LastRecord(const wchar_t* operation) { return TheRecorder().LastRecord(operation); }

// The Recorder keeps ownership of the handle; callers wait on it but must not close it.
RECORDING_EXPORT HANDLE Recording_CallEvent() { return TheRecorder().CallEvent(); }
