/*
 * Serves a plug-in's calls from a store folder of JSON documents. State reports merge into
 * state.json, at once or when a batch is written; transfers copy files between local folders and
 * the store's files folder and are recorded in history.json; events are appended to a log.
 * Document changes go through UpdateDocumentLocked, which reads, changes and writes under the
 * store's lock. m_lock guards the document cache, the batch depth and the pending reports; it is
 * taken before the store's lock, and code that already holds it must call the methods ending in
 * Locked.
 */
#include "ChannelProxy.h"
#include "BaseLib/CLog.h"
#include "CFileWriter.h"
#include "CPublishedFolders.h"
#include "CRecordReader.h"
#include "CStore.h"
#include "CStoreLock.h"
#include "JsonFile.h"
#include "BaseLib/BaseLib.h"
#include "StoreLocation.h"
#include "TextUtil.h"
#include "UniqueHandle.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <memory>

namespace LinkAgent {

namespace {

// A macro rather than a function, so that __LINE__ gives the line of the call that logs.
#define LA_LOG(tag, ...) CLog::Instance()->LogEx(CLog::kLevel, tag, __LINE__, __VA_ARGS__)

// Nothing may throw out of the interface: the caller is another module's thread.
template <class F>
bool Guarded(const wchar_t* tag, F&& body) noexcept
{
    // The body's own result passes through, and an exception becomes false, so callers see it as
    // an ordinary failure. Entry points that return void drop the result.
    try {
        return body();
    } catch (const std::exception& e) {
        LA_LOG(tag, L"failed: %s", Utf8ToWide(e.what()).c_str());
    } catch (...) {
        LA_LOG(tag, L"failed with an unknown exception");
    }
    return false;
}

// Null becomes an empty string, because a std::wstring must not be built from a null pointer.
std::wstring Text(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring Text(const BaseLib::CTString& text)
{
    return Text(text.GetData());
}

// Json::Value holds its strings as UTF-8 bytes, so wide text is converted before it enters a
// document.
Json::Value Utf8Value(const std::wstring& text)
{
    return Json::Value(WideToUtf8(text.c_str()));
}

// Sets object[key] = value; true when that changed the document.
bool SetMember(Json::Value& object, const std::string& key, const Json::Value& value)
{
    // Member access needs an object, so a value of another type is replaced by an empty one first.
    // A missing key then appears as null, which differs from the value of a first report and makes
    // it count as a change.
    if (!object.isObject()) object = Json::Value(Json::objectValue);
    Json::Value& slot = object[key];
    if (slot == value) return false;
    slot = value;
    return true;
}

// The reference points into root, so what is set through it lands in the document. A section that
// is missing or of another type becomes an empty object.
Json::Value& Section(Json::Value& root, const char* key)
{
    Json::Value& section = root[key];
    if (!section.isObject()) section = Json::Value(Json::objectValue);
    return section;
}

// Finds or makes the record of one context: code 5 lives at contexts, "5". Both lists are arrays
// afterwards, so callers can loop over them and append without checking. The result points into
// history and is valid only as long as that is.
Json::Value& ContextOf(Json::Value& history, int contextCode)
{
    Json::Value& context = Section(Section(history, "contexts"), std::to_string(contextCode).c_str());
    for (const char* list : {"files", "downloads"}) {
        if (!context[list].isArray()) context[list] = Json::Value(Json::arrayValue);
    }
    return context;
}

// A decimal number as the plug-in sends it ("%d"); false for anything else.
bool ParseNumber(const wchar_t* text, int& number)
{
    // Empty text is refused here because wcstol would answer 0 for it with end already at the
    // terminator, which looks like a parsed zero.
    if (text == nullptr || text[0] == L'\0') return false;
    wchar_t* end = nullptr;
    const long value = wcstol(text, &end, 10);
    // Anything left behind the digits refuses the text: for "12a" end stops at the a. Text without
    // digits leaves end at its start and is refused too.
    if (*end != L'\0') return false;
    number = static_cast<int>(value);
    return true;
}

// Copies of a batch that run side by side: each waits mostly for its flush.
constexpr size_t kCopyThreads = 4;

// Copies each source into its own flushed temporary file in folder. On false, failed is the
// first source whose copy failed and error its system error; copies not started by then are
// left out.
bool CopyAll(const std::wstring& folder, __int64 failAfterBytes, const std::vector<std::wstring>& sources,
             std::vector<std::unique_ptr<CFileWriter>>& writers, size_t& failed, DWORD& error)
{
    writers.clear();
    // The slots start out null, and one that is still null after the run belongs to a source whose
    // copy did not start.
    writers.resize(sources.size());
    // char and not bool: the threads write neighbouring elements at the same time, and a vector of
    // bool packs those into shared bytes, which would be a data race.
    std::vector<char> copied(sources.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    // Run by the helpers and by the calling thread. The atomic counter hands out each index once,
    // so a slot has one writer and needs no lock. It is noexcept with its own catch because an
    // exception that leaves a thread's function ends the process.
    const auto work = [&]() noexcept {
        try {
            for (size_t i = next++; i < sources.size() && !stop; i = next++) {
                writers[i] = std::make_unique<CFileWriter>(folder, failAfterBytes);
                copied[i] = writers[i]->CopyFrom(sources[i]) && writers[i]->Flush();
                // Copies already under way run to their end; the flag only keeps the threads from
                // starting further ones.
                if (!copied[i]) stop = true;
            }
        } catch (...) {
            // Out of memory: the copy it was making counts as failed below.
            stop = true;
        }
    };
    // The calling thread counts as one of the copiers: six sources give min(4, 6) = 4 and so three
    // helpers, while a single source gives none.
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(kCopyThreads, sources.size())) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads only make the batch slower.
    }
    // The calling thread takes part, so the batch gets done even when no helper could be started.
    work();
    // The helpers use this function's locals by reference, so they must end before the results are
    // read and before any return.
    for (std::thread& helper : helpers) helper.join();
    if (std::find(copied.begin(), copied.end(), 0) == copied.end()) return true;
    // Picks the lowest index that carries a system error, not the failure that came first in time.
    // Sources that were never started have no writer and are passed over, so they are not blamed
    // for another one's failure.
    for (failed = 0; failed < sources.size(); ++failed) {
        if (!copied[failed] && writers[failed] != nullptr && writers[failed]->Error() != 0) {
            error = writers[failed]->Error();
            return false;
        }
    }
    // No writer has an error to show, so an exception stopped the work: the first source without a
    // copy is named.
    failed = static_cast<size_t>(std::find(copied.begin(), copied.end(), 0) - copied.begin());
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
}

bool IsPlain(const std::wstring& name)
{
    return ::IsPlainLeafName(name.c_str());
}

// True when the state document already says what change says.
bool Holds(const Json::Value& state, const ChannelProxy::CStateChange& change)
{
    const char* section = change.pszSection;
    // find looks without inserting. The document is shared and constant here, so a missing section
    // or key has to show as a null pointer and not be created.
    const Json::Value* reports = state.find(section, section + std::strlen(section));
    if (reports == nullptr || !reports->isObject()) return false;
    const std::string& key = change.strKey;
    const Json::Value* member = reports->find(key.data(), key.data() + key.size());
    return member != nullptr && *member == change.value;
}

// True when the file's last byte is not a line end.
bool EndsInsideALine(HANDLE file)
{
    // An empty file has no torn line, and a size that cannot be read is treated the same way: no
    // extra line end is put in front of the next event.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) return false;
    OVERLAPPED at{};
    // The offset of the last byte is split into two 32-bit halves. For a size of 4294967297 the
    // byte is at 4294967296, which gives Offset 0 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    char last = '\n';
    DWORD got = 0;
    return ReadFile(file, &last, 1, &got, &at) && got == 1 && last != '\n';
}

} // namespace

ChannelProxy& ChannelProxy::Instance()
{
    // Built on the first call; the language makes that safe when several threads arrive together.
    static ChannelProxy s_proxy;
    return s_proxy;
}

// There is no connection to set up, since the calls that need the store locate it themselves.
bool ChannelProxy::Connect()
{
    return true;
}

int ChannelProxy::GetVersion()
{
    return 1;
}

// For callers that do not hold m_lock. The mutex is not recursive, so calling this with it held
// would block the thread on itself; ReportState and WritePendingLocked use the other form for that
// reason.
bool ChannelProxy::UpdateDocument(const CStore& store, const std::wstring& path, const wchar_t* tag,
                                  const std::function<bool(Json::Value&)>& change)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return UpdateDocumentLocked(store, path, tag, change);
}

// Needs m_lock held. change edits the document and returns whether it is to be written; its false
// is no failure, and the method then returns true. False comes back when the store cannot be
// locked, the document is damaged or the write fails.
bool ChannelProxy::UpdateDocumentLocked(const CStore& store, const std::wstring& path,
                                        const wchar_t* tag,
                                        const std::function<bool(Json::Value&)>& change)
{
    // Another process may have written the document a moment ago: it is read under the
    // store's lock, and the cache reads it afresh when it is another file than the one kept.
    const CStoreLock lock(store.Folder());
    if (!lock.IsHeld()) {
        LA_LOG(tag, L"cannot lock the store %s (error %lu)", store.Folder().c_str(), lock.Error());
        return false;
    }
    std::shared_ptr<const Json::Value> stored;
    const JsonRead read = m_documents.Read(path, stored, true);
    // Starting over from an empty document would overwrite whatever the damaged file still holds.
    // A missing file is different: it simply starts as an empty object.
    if (read == JsonRead::Bad) {
        LA_LOG(tag, L"store file %s is damaged; left unchanged", path.c_str());
        return false;
    }
    // The cached document is shared with readers: the change works on a copy.
    Json::Value root = read == JsonRead::Ok ? *stored : Json::Value(Json::objectValue);
    stored.reset();
    if (!change(root)) return true;
    // Asked only now: a report that changes nothing writes nothing and needs no settings.
    const __int64 failAfterBytes = store.Settings().m_nFailAfterBytes;
    DWORD error = 0;
    CFileStamp written;
    // A failed write returns before Keep, so the cache does not take over contents that were not
    // written. The stamp filled in here is what ties the kept document to the written file.
    if (!WriteJsonFile(path, root, failAfterBytes, error, &written)) {
        LA_LOG(tag, L"cannot write %s (error %lu)", path.c_str(), error);
        return false;
    }
    // The next report starts from what was written instead of reading it back.
    m_documents.Keep(path, std::make_shared<const Json::Value>(std::move(root)), written);
    return true;
}

bool ChannelProxy::IsPendingLocked(const CStateChange& change) const
{
    // Searched from the newest report back, because the last one for a key decides. With true and
    // then false pending for one key, a new true must be queued again although an equal one stands
    // further up.
    for (auto pending = m_pending.rbegin(); pending != m_pending.rend(); ++pending) {
        if (std::strcmp(pending->pszSection, change.pszSection) == 0 && pending->strKey == change.strKey) {
            return pending->value == change.value;
        }
    }
    return false;
}

// Takes one value for one key of a section in state.json. In an open batch it is queued; otherwise
// it is compared with the cached document and written only when it differs.
bool ChannelProxy::ReportState(const wchar_t* tag, CStateChange change)
{
    const CStore store(LocateStoreFolder());
    std::lock_guard<std::mutex> hold(m_lock);
    // A batch holds the reports of one store: one to another store writes what it holds.
    if (!m_pending.empty() && m_strPendingStore != store.Folder()) (void)WritePendingLocked(tag);
    if (m_nBatchDepth > 0) {
        // Nothing is read while a batch is open: its close compares every change with the
        // document once, and writes only when one changes it.
        if (!IsPendingLocked(change)) {
            // The queue is written to the store it was filled for, even if the store is located
            // elsewhere by then.
            m_strPendingStore = store.Folder();
            m_pending.push_back(std::move(change));
        }
        // True means queued here, not written: a failure of the later write does not reach this
        // caller.
        return true;
    }
    // Compared with the shared document, not a copy: a report that changes nothing costs a
    // look at the file's size and time. Another process's write in the same tick of the
    // clock may be missed here; the report then counts as made before that write.
    std::shared_ptr<const Json::Value> stored;
    const JsonRead read = m_documents.Read(store.StatePath(), stored);
    if (read == JsonRead::Bad) {
        LA_LOG(tag, L"store file %s is damaged; left unchanged", store.StatePath().c_str());
        return false;
    }
    // This shortcut takes neither the store's lock nor a copy of the document, which keeps
    // repeated reports cheap.
    if (read == JsonRead::Ok && Holds(*stored, change)) return true;
    stored.reset();
    // The comparison above ran without the store's lock, so SetMember compares again with the
    // document as read under it. If another process has meanwhile written the same value, nothing
    // is written.
    return UpdateDocumentLocked(store, store.StatePath(), tag, [&](Json::Value& root) {
        return SetMember(Section(root, change.pszSection), change.strKey, change.value);
    });
}

// Needs m_lock held. Writes the queued reports as one change of state.json, in the order they
// came, so a later report for the same key wins. An empty queue is a success and touches no file.
bool ChannelProxy::WritePendingLocked(const wchar_t* tag)
{
    if (m_pending.empty()) return true;
    std::vector<CStateChange> changes;
    // The queue is emptied before the write and stays empty whatever its result, so the same
    // reports are not sent a second time.
    changes.swap(m_pending);
    const CStore store(m_strPendingStore);
    return UpdateDocumentLocked(store, store.StatePath(), tag, [&](Json::Value& root) {
        bool changed = false;
        for (const CStateChange& change : changes) {
            // SetMember has to stand on the left of the ||. The other way round, the first change
            // would short-circuit the rest, and later reports would not be set.
            changed = SetMember(Section(root, change.pszSection), change.strKey, change.value) || changed;
        }
        return changed;
    });
}

void ChannelProxy::OpenReportBatch()
{
    Guarded(L"LinkAgent::OpenReportBatch", [&] {
        std::lock_guard<std::mutex> hold(m_lock);
        // Batches nest by counting. After two opens, the first close goes from 2 to 1 and writes
        // nothing; the second reaches 0 and writes the queue.
        ++m_nBatchDepth;
        return true;
    });
}

bool ChannelProxy::CloseReportBatch()
{
    const wchar_t* tag = L"LinkAgent::CloseReportBatch";
    return Guarded(tag, [&] {
        std::lock_guard<std::mutex> hold(m_lock);
        // A close without an open is refused before the decrement, so the depth cannot fall below
        // zero.
        if (m_nBatchDepth == 0) {
            LA_LOG(tag, L"no report batch is open");
            return false;
        }
        if (--m_nBatchDepth > 0) return true;
        // The result of the outermost close is the result of the write, so this is where a client
        // learns whether its batch was stored.
        return WritePendingLocked(tag);
    });
}

// Called with m_lock held. Reads the file directly instead of through the cache, since the callers
// add missing sections to the result and so need a document of their own. A missing file counts as
// an empty history.
bool ChannelProxy::ReadHistory(const CStore& store, const wchar_t* tag, Json::Value& root)
{
    const JsonRead read = ReadJsonFile(store.HistoryPath(), root);
    if (read == JsonRead::Bad) {
        LA_LOG(tag, L"store file %s is damaged", store.HistoryPath().c_str());
        return false;
    }
    if (read == JsonRead::Missing) root = Json::Value(Json::objectValue);
    return true;
}

void ChannelProxy::UpdateFileState(int id, int state, const wchar_t* info, int kind)
{
    const wchar_t* tag = L"LinkAgent::UpdateFileState";
    Guarded(tag, [&] {
        // An id of 0 or a kind other than 1 and 2 gives no key to report under; the call then does
        // nothing.
        if (id == 0 || (kind != 1 && kind != 2)) return false;
        Json::Value report(Json::objectValue);
        report["state"] = state;
        report["info"] = Utf8Value(Text(info));
        // The section name is kept as a plain pointer while a report is queued, so it must be a
        // string literal or something else that outlives the batch.
        return ReportState(tag, {"fileStates", FileStateKey(kind, id), std::move(report)});
    });
}

void ChannelProxy::SaveUploadFile(const wchar_t* path, CUploadFileInfo* upload)
{
    const wchar_t* tag = L"LinkAgent::SaveUploadFile";
    Guarded(tag, [&] {
        const std::string key = upload != nullptr ? SavedPathKey(*upload) : std::string();
        // A record that yields no key has no place to keep its path. A null path is refused too,
        // while an empty one is stored as an empty string.
        if (key.empty() || path == nullptr) return false;
        return ReportState(tag, {"uploadPaths", key, Utf8Value(path)});
    });
}

void ChannelProxy::SaveFormFile(const wchar_t* path, CFormFileInfo* form)
{
    const wchar_t* tag = L"LinkAgent::SaveFormFile";
    Guarded(tag, [&] {
        const std::string key = form != nullptr ? SavedPathKey(*form) : std::string();
        if (key.empty() || path == nullptr) return false;
        // Forms have a section of their own, so a form and an upload with the same key do not
        // overwrite each other.
        return ReportState(tag, {"formFiles", key, Utf8Value(path)});
    });
}

void ChannelProxy::MarkRead(const wchar_t* activity, int flag)
{
    const wchar_t* tag = L"LinkAgent::MarkRead";
    Guarded(tag, [&] {
        int number = 0;
        if (!ParseNumber(activity, number)) return false;
        // The key is made from the parsed number and not from the text, so "7" and "07" mean the
        // same activity. The flag is reduced to a boolean, so 1 and 2 store the same value and the
        // second changes nothing.
        return ReportState(tag, {"read", std::to_string(number), Json::Value(flag != 0)});
    });
}

void ChannelProxy::ReportCompletion(const wchar_t* taskId, int code)
{
    const wchar_t* tag = L"LinkAgent::ReportCompletion";
    Guarded(tag, [&] {
        int task = 0;
        if (!ParseNumber(taskId, task)) return false;
        // The code is stored as given, and a later report for the same task replaces it.
        return ReportState(tag, {"completion", std::to_string(task), Json::Value(code)});
    });
}

// Appends one JSON line to the event log. Events bypass the batch and the comparison with earlier
// reports, so equal events are all kept and each is flushed before the call returns.
void ChannelProxy::ReportEvent(int contextId, const wchar_t* contextText, const wchar_t* item,
                               int eventCode, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::ReportEvent";
    Guarded(tag, [&] {
        Json::Value event(Json::objectValue);
        event["time"] = Utf8Value(NowText());
        event["contextId"] = contextId;
        event["contextText"] = Utf8Value(Text(contextText));
        // A missing item is stored as JSON null and so stays distinct from an empty one; a missing
        // context text becomes an empty string.
        event["item"] = item != nullptr ? Utf8Value(item) : Json::Value();
        event["event"] = eventCode;
        event["contextCode"] = contextCode;
        Json::StreamWriterBuilder builder;
        // An empty indentation keeps the whole event on one line. Line breaks inside its texts are
        // escaped by JSON, so a line end in the log always ends an event.
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        const std::string line = Json::writeString(builder, event) + "\n";

        const CStore store(LocateStoreFolder());
        // Same order as in UpdateDocument: m_lock first, then the store's lock. Taking them the
        // other way round in one place could leave two threads waiting for each other.
        std::lock_guard<std::mutex> hold(m_lock);
        const CStoreLock lock(store.Folder());
        if (!lock.IsHeld()) {
            LA_LOG(tag, L"cannot lock the store %s (error %lu)", store.Folder().c_str(), lock.Error());
            return false;
        }
        // One line per event, appended and flushed: a torn last line is skipped by readers.
        Handles::unique_file file(CreateFileW(store.EventsPath().c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                              FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        // A crash that tore the last line must not take this event with it.
        const std::string text = file && EndsInsideALine(file.Get()) ? "\n" + line : line;
        // The handle has append access but no general write access, so the text goes to the end of
        // the file wherever the look at the last byte left the position. Read access is there for
        // that look.
        DWORD written = 0;
        if (!file || !WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written,
                                nullptr) || written != text.size() || !FlushFileBuffers(file.Get())) {
            // Fetched before logging, whose own system calls could replace the error.
            const DWORD error = GetLastError();
            LA_LOG(tag, L"cannot append to %s (error %lu)", store.EventsPath().c_str(), error);
            return false;
        }
        return true;
    });
}

// Fills info from the activity's document combined with what state.json reports about it. The
// activity file must exist; a missing state file only means that nothing has been reported yet.
bool ChannelProxy::GetActivityInfo(int activity, CActivityInfo* info)
{
    const wchar_t* tag = L"LinkAgent::GetActivityInfo";
    return Guarded(tag, [&] {
        if (info == nullptr) return false;
        const CStore store(LocateStoreFolder());
        // The shared pointers keep both documents alive after m_lock is released, so the records
        // are filled without holding up other threads, even if the cache replaces a document
        // meanwhile.
        std::shared_ptr<const Json::Value> doc;
        std::shared_ptr<const Json::Value> state;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // What a batch holds is written before the state is read: the record shows it,
            // and a reader in another process sees the same.
            (void)WritePendingLocked(tag);
            const std::wstring path = store.ActivityPath(activity);
            const JsonRead read = m_documents.Read(path, doc);
            if (read != JsonRead::Ok) {
                LA_LOG(tag, read == JsonRead::Missing ? L"no activity file %s"
                                                      : L"activity file %s is damaged",
                       path.c_str());
                return false;
            }
            const JsonRead stateRead = m_documents.Read(store.StatePath(), state);
            if (stateRead == JsonRead::Bad) {
                LA_LOG(tag, L"store file %s is damaged", store.StatePath().c_str());
                return false;
            }
            if (stateRead == JsonRead::Missing) state = std::make_shared<Json::Value>(Json::objectValue);
        }
        // A second fill of the same record replaces what the first one gave.
        info->m_lstDownload.Empty();
        // The lists are emptied only after both documents were read, so a failed call leaves info
        // as the caller passed it.
        info->m_lstUpload.Empty();
        info->m_lstForm.Empty();
        info->m_lstRequirement.Empty();
        info->m_lstFeedBack.Empty();
        CRecordReader(store, *state, tag).ReadActivity(*doc, activity, *info);
        return true;
    });
}

// Lists the uploads and downloads recorded for one context. Each of the three outputs may be null.
// A context without a record gives empty lists and true; only a damaged history or an exception
// gives false.
bool ChannelProxy::QueryHistory(int contextId, const wchar_t* contextText, int contextCode,
                                int* unread, BaseLib::CList<CUploadHistoryInfo>* history,
                                BaseLib::CList<CDownLoadFileInfo>* downloads)
{
    const wchar_t* tag = L"LinkAgent::QueryHistory";
    return Guarded(tag, [&] {
        // Set before anything can fail, so the caller gets 0 and not an old value even when the
        // history is damaged.
        if (unread != nullptr) *unread = 0;
        const CStore store(LocateStoreFolder());
        Json::Value root;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!ReadHistory(store, tag, root)) return false;
        }
        // The history is shown as recorded: the reader gets an empty state, so no report from
        // state.json is mixed in.
        const Json::Value empty(Json::objectValue);
        CRecordReader reader(store, empty, tag);
        // May add the context and its lists to root, which is this call's own copy and is not
        // written back.
        const Json::Value& context = ContextOf(root, contextCode);
        for (const Json::Value& entry : context["files"]) {
            if (history == nullptr || !entry.isObject()) continue;
            auto* record = new CUploadHistoryInfo();
            reader.ReadHistoryEntry(entry, *record);
            history->Add(record);
        }
        for (const Json::Value& entry : context["downloads"]) {
            if (downloads == nullptr || !entry.isObject()) continue;
            auto* record = new CDownLoadFileInfo();
            reader.ReadDownload(entry, *record);
            // The same state DownloadFile sets after a finished copy, since an entry in this list
            // stands for one.
            record->m_nState = 1;
            downloads->Add(record);
        }
        return true;
    });
}

bool ChannelProxy::GetAccountInfo(BaseLib::CTString* account, BaseLib::CTString* tenant,
                                  BaseLib::CTString* userName, BaseLib::CTString* taxNumber,
                                  BaseLib::CTString* serverAddress)
{
    const wchar_t* tag = L"LinkAgent::GetAccountInfo";
    return Guarded(tag, [&] {
        const CStore store(LocateStoreFolder());
        Json::Value root;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // A missing file and a damaged one are treated alike here: without a readable account
            // the outputs stay untouched.
            if (ReadJsonFile(store.AccountPath(), root) != JsonRead::Ok) {
                // The account's contents are secrets: only the file is named.
                LA_LOG(tag, L"no usable account file %s", store.AccountPath().c_str());
                return false;
            }
        }
        const std::pair<BaseLib::CTString*, const char*> outputs[] = {
            {account, "account"},     {tenant, "tenant"},
            {userName, "userName"},   {taxNumber, "taxNumber"},
            {serverAddress, "serverAddress"},
        };
        for (const auto& output : outputs) {
            // Null outputs are skipped, so a caller can ask for a single value.
            if (output.first == nullptr) continue;
            const std::string value = JsonString(root, output.second);
            AssignUtf8(*output.first, value.data(), value.size());
        }
        return true;
    });
}

// Looks up a file id in the history and fills found with its server ref, name and folder. When the
// id is unknown found stays as it was, which the download methods use to fall back on the record's
// own fields.
bool ChannelProxy::FindStoredFile(const CStore& store, int fileId, int contextCode,
                                  CStoredFile& found)
{
    // 0 stands for a record without a file id, so the history is not read for it.
    if (fileId == 0) return false;
    Json::Value root;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!ReadHistory(store, L"LinkAgent::FindStoredFile", root)) return false;
    }
    // The file ids are unique in the store; the caller's context is only searched first.
    const Json::Value& contexts = Section(root, "contexts");
    const std::string first = std::to_string(contextCode);
    // For context 3 in a history with contexts 1, 3 and 5 the order is 3, 1, 5. A context that is
    // not recorded may stand first; it has no list of files and is passed over.
    std::vector<std::string> order{first};
    for (const std::string& name : contexts.getMemberNames()) {
        if (name != first) order.push_back(name);
    }
    for (const std::string& name : order) {
        const Json::Value& files = contexts[name]["files"];
        if (!files.isArray()) continue;
        for (const Json::Value& entry : files) {
            if (!entry.isObject() || JsonInt(entry, "fileId", 0) != fileId) continue;
            found.strServerRef = Utf8ToWide(JsonString(entry, "serverRef"));
            found.strFileName = Utf8ToWide(JsonString(entry, "fileName"));
            const std::string folder = JsonString(entry, "folder");
            // The recorded folder is expanded first, because it may begin with the store token,
            // and what Checked returns is used in place of the recorded text.
            found.strFolder = CPublishedFolders(store).Checked(
                store.Expand(folder.data(), folder.data() + folder.size()), L"LinkAgent::FindStoredFile");
            return true;
        }
    }
    return false;
}

// Copies one file out of the store into a local folder, which is made if needed. Shared by the
// three download methods; they change their records only after it returned true.
bool ChannelProxy::FetchStoredFile(const CStore& store, const wchar_t* tag,
                                   const std::wstring& serverRef, const std::wstring& folder,
                                   const std::wstring& name)
{
    // Both names are joined to a folder below, so each must be a single file name: one with a path
    // in it would lead out of that folder. An empty folder means that neither the record nor the
    // history named a place.
    if (!IsPlain(serverRef) || !IsPlain(name) || folder.empty()) {
        LA_LOG(tag, L"refused: the stored or local name is not a plain file name");
        return false;
    }
    const CStoreSettings settings = store.Settings();
    if (settings.m_nTransferDelayMs > 0) Sleep(settings.m_nTransferDelayMs);
    if (!EnsureFolder(folder)) {
        LA_LOG(tag, L"no folder %s", folder.c_str());
        return false;
    }
    // The copy goes to a temporary file in the destination folder and gets its final name only in
    // Commit, so an interrupted copy does not appear under that name.
    CFileWriter writer(WithoutTrailingSeparators(folder), settings.m_nFailAfterBytes);
    const std::wstring source = JoinPath(store.FilesFolder(), serverRef);
    // The || stops at the first failure, so Commit runs only after a complete copy, and Error then
    // belongs to the step that failed.
    if (!writer.CopyFrom(source) || !writer.Commit(JoinPath(folder, name))) {
        LA_LOG(tag, L"copy of %s to %s failed (error %lu)", source.c_str(), folder.c_str(),
               writer.Error());
        return false;
    }
    return true;
}

bool ChannelProxy::DownloadFile(CDownLoadFileInfo* file, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::DownloadFile";
    return Guarded(tag, [&] {
        if (file == nullptr) return false;
        const CStore store(LocateStoreFolder());
        const std::wstring name = Text(file->m_strFileName);
        const std::wstring folder = Text(file->m_strLocalFolder);
        const std::wstring serverRef =
            file->m_strServerRef.IsEmpty() ? name : Text(file->m_strServerRef);
        // A record without a server ref is looked up in the store under its own file name.
        if (!FetchStoredFile(store, tag, serverRef, folder, name)) return false;

        const std::wstring info = L"已下载 " + NowText();
        Json::Value entry(Json::objectValue);
        entry["id"] = file->m_nId;
        entry["fileName"] = Utf8Value(name);
        entry["displayName"] = Utf8Value(Text(file->m_strDisplayName));
        entry["downloadInfo"] = Utf8Value(info);
        // Stored relative to the store where possible, so that the entry survives a move of the
        // store folder; Expand turns it back when it is read.
        entry["localFolder"] = Utf8Value(StoreRelative(store, folder));
        entry["serverRef"] = Utf8Value(serverRef);
        const bool recorded = UpdateDocument(store, store.HistoryPath(), tag, [&](Json::Value& root) {
            Json::Value& list = ContextOf(root, contextCode)["downloads"];
            for (Json::Value& old : list) {
                // One entry per file name in a context: downloading the same name again replaces
                // the old entry, with its new time and folder, instead of adding a second.
                if (old.isObject() && old["fileName"] == entry["fileName"]) {
                    old = entry;
                    return true;
                }
            }
            list.append(entry);
            return true;
        });
        // The record is marked as downloaded only when both the copy and the history entry
        // succeeded.
        if (!recorded) return false;
        file->m_nState = 1;
        file->m_strDownloadInfo = info.c_str();
        return true;
    });
}

bool ChannelProxy::DownloadForm(CFormFileInfo* form, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::DownloadForm";
    return Guarded(tag, [&] {
        if (form == nullptr) return false;
        const CStore store(LocateStoreFolder());
        CStoredFile stored;
        // The history comes first, and the form's own ref and name serve only when it does not
        // know the file id. The stored folder is then empty, so the form must bring its own or the
        // fetch is refused.
        if (!FindStoredFile(store, form->m_nFileId, contextCode, stored)) {
            stored.strServerRef = Text(form->m_strServerRef);
            stored.strFileName = Text(form->m_strFileName);
        }
        const std::wstring folder =
            form->m_strFormFolder.IsEmpty() ? stored.strFolder : Text(form->m_strFormFolder);
        if (!FetchStoredFile(store, tag, stored.strServerRef, folder, stored.strFileName)) {
            return false;
        }
        // Name and folder are written back because either may have come from the history; the
        // caller finds the file through them.
        form->m_strFileName = stored.strFileName.c_str();
        form->m_strFormFolder = folder.c_str();
        return true;
    });
}

bool ChannelProxy::DownloadUploadFile(CUploadFileInfo* upload, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::DownloadUploadFile";
    return Guarded(tag, [&] {
        if (upload == nullptr) return false;
        const CStore store(LocateStoreFolder());
        CStoredFile stored;
        if (!FindStoredFile(store, upload->m_nFileId, contextCode, stored)) {
            // Only the ref is taken over here, since the name and the folder below prefer the
            // upload's own values anyway.
            stored.strServerRef = Text(upload->m_strServerRef);
        }
        // Unlike a form, an upload keeps its own name if it has one, and the recorded name only
        // fills a gap. The file can so be saved under another name than it was stored with.
        const std::wstring name =
            upload->m_strFileName.IsEmpty() ? stored.strFileName : Text(upload->m_strFileName);
        const std::wstring folder =
            upload->m_strLocalFolder.IsEmpty() ? stored.strFolder : Text(upload->m_strLocalFolder);
        if (!FetchStoredFile(store, tag, stored.strServerRef, folder, name)) return false;
        upload->m_strFileName = name.c_str();
        upload->m_strLocalFolder = folder.c_str();
        return true;
    });
}

// Stores a batch as a whole: copy all files to temporary ones, then, under the store's lock,
// number them, move them into place and write the history once. Any failure leaves the history and
// the records unchanged and removes the files already moved.
bool ChannelProxy::StoreBatch(const wchar_t* tag, const char* kind, int contextId,
                              const wchar_t* contextText, int contextCode,
                              std::vector<CBatchFile>& files, const std::wstring& info)
{
    if (files.empty()) return false;
    // All names are checked before the first copy, so one refused name stops the batch with
    // nothing to undo.
    for (const CBatchFile& file : files) {
        if (!IsPlain(file.strName) || file.strFolder.empty()) {
            LA_LOG(tag, L"refused: a local name is not a plain file name");
            return false;
        }
    }
    const CStore store(LocateStoreFolder());
    const CStoreSettings settings = store.Settings();
    if (settings.m_nTransferDelayMs > 0) Sleep(settings.m_nTransferDelayMs);
    if (!EnsureFolder(store.FilesFolder())) {
        LA_LOG(tag, L"no folder %s", store.FilesFolder().c_str());
        return false;
    }
    // Every file is copied before anything is stored: a failed copy changes nothing.
    std::vector<std::wstring> sources;
    // Sources, writers and later the ids follow the order of files, so one index means the same
    // file in all of them.
    for (const CBatchFile& file : files) sources.push_back(JoinPath(file.strFolder, file.strName));
    std::vector<std::unique_ptr<CFileWriter>> writers;
    size_t failed = 0;
    DWORD error = 0;
    if (!CopyAll(store.FilesFolder(), settings.m_nFailAfterBytes, sources, writers, failed, error)) {
        LA_LOG(tag, L"copy of %s failed (error %lu)", sources[failed].c_str(), error);
        return false;
    }

    std::vector<std::wstring> committed;
    std::vector<int> fileIds;
    bool moved = true;
    DWORD moveError = 0;
    // Numbering and moving happen inside the change because it runs under the store's lock: two
    // processes that upload at once cannot draw the same id.
    const bool stored = UpdateDocument(store, store.HistoryPath(), tag, [&](Json::Value& root) {
        // The next id lies above both the stored counter and every id in use. With a counter of 4
        // and a recorded file 9, the new file gets 10.
        int next = JsonInt(root, "nextFileId", 1);
        for (const Json::Value& context : Section(root, "contexts")) {
            for (const Json::Value& entry : context["files"]) {
                next = std::max(next, JsonInt(entry, "fileId", 0) + 1);
            }
        }
        Json::Value& list = ContextOf(root, contextCode)["files"];
        for (size_t i = 0; i < files.size(); ++i) {
            const int fileId = next++;
            // The id in front keeps files of the same name apart: a second report.pdf may become
            // 10-report.pdf beside 4-report.pdf.
            const std::wstring serverRef = std::to_wstring(fileId) + L"-" + files[i].strName;
            const std::wstring target = JoinPath(store.FilesFolder(), serverRef);
            if (!writers[i]->Commit(target)) {
                moved = false;
                moveError = writers[i]->Error();
                // False tells UpdateDocument that there is nothing to write, which it answers with
                // true. The failure therefore travels in moved, and both flags are tested below.
                return false;
            }
            committed.push_back(target);
            fileIds.push_back(fileId);
            Json::Value entry(Json::objectValue);
            entry["kind"] = kind;
            entry["fileId"] = fileId;
            entry["requirementId"] = files[i].pRecord->m_nRequirementId;
            entry["recordId"] = files[i].pRecord->m_nId;
            entry["serverRef"] = Utf8Value(serverRef);
            entry["fileName"] = Utf8Value(files[i].strName);
            entry["info"] = Utf8Value(info);
            entry["folder"] = Utf8Value(StoreRelative(store, files[i].strFolder));
            entry["contextId"] = contextId;
            entry["contextText"] = Utf8Value(Text(contextText));
            list.append(entry);
        }
        root["nextFileId"] = next;
        return true;
    });
    if (!stored || !moved) {
        if (!moved) LA_LOG(tag, L"cannot move a copied file into %s (error %lu)",
                           store.FilesFolder().c_str(), moveError);
        // No history entry names these files, either because a later move failed or because the
        // history could not be written, so they are removed again.
        for (const std::wstring& path : committed) DeleteFileW(path.c_str());
        return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        // The records learn their ids and refs only now, when the history that explains them is
        // written.
        files[i].pRecord->m_nFileId = fileIds[i];
        // Cuts the files folder and the separator off the target path, which leaves the ref, such
        // as 10-report.pdf.
        files[i].pRecord->m_strServerRef = committed[i].substr(store.FilesFolder().size() + 1).c_str();
    }
    return true;
}

// Stores the listed uploads as one batch and marks them all as uploaded, or none of them. An empty
// list, or one holding only null entries, returns false.
bool ChannelProxy::UploadFiles(int contextId, const wchar_t* contextText,
                               BaseLib::CList<CUploadFileInfo>* files, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::UploadFiles";
    bool ok = Guarded(tag, [&] {
        if (files == nullptr) return false;
        std::vector<CBatchFile> batch;
        for (int i = 0; i < files->GetSize(); ++i) {
            CUploadFileInfo* upload = files->GetAt(i);
            if (upload == nullptr) continue;
            batch.push_back({upload, Text(upload->m_strLocalFolder), Text(upload->m_strFileName)});
        }
        // Made once, so the history entries and the records of one batch carry the same text and
        // time.
        const std::wstring info = L"已上传 " + NowText();
        if (!StoreBatch(tag, "upload", contextId, contextText, contextCode, batch, info)) return false;
        for (CBatchFile& file : batch) {
            // The cast holds because this method filled the batch with uploads only.
            auto* upload = static_cast<CUploadFileInfo*>(file.pRecord);
            upload->m_nState = 1;
            upload->m_strUploadInfo = info.c_str();
        }
        return true;
    });
    return ok;
}

// Works like UploadFiles for forms, with its own kind in the history and state 2 for a stored
// form.
bool ChannelProxy::ReportForms(int contextId, const wchar_t* contextText,
                               BaseLib::CList<CFormFileInfo>* forms, int contextCode)
{
    const wchar_t* tag = L"LinkAgent::ReportForms";
    return Guarded(tag, [&] {
        if (forms == nullptr) return false;
        std::vector<CBatchFile> batch;
        for (int i = 0; i < forms->GetSize(); ++i) {
            // Null entries are skipped, so the batch can be shorter than the list; the loops after
            // it go over the batch and not over forms.
            CFormFileInfo* form = forms->GetAt(i);
            if (form == nullptr) continue;
            const BaseLib::CTString& folder =
                form->m_strFormFolder.IsEmpty() ? form->m_strLocalFolder : form->m_strFormFolder;
            batch.push_back({form, Text(folder), Text(form->m_strFileName)});
        }
        const std::wstring info = L"已报送 " + NowText();
        if (!StoreBatch(tag, "form", contextId, contextText, contextCode, batch, info)) return false;
        for (CBatchFile& file : batch) {
            auto* form = static_cast<CFormFileInfo*>(file.pRecord);
            form->m_nState = 2;
            form->m_strReportInfo = info.c_str();
        }
        return true;
    });
}

// Fills the gaps of a record from the history entry with its file id. folder refers to the
// record's own field, passed in because forms and uploads keep it in different members.
void ChannelProxy::CompleteFromHistory(CFileInfo* record, BaseLib::CTString& folder)
{
    const CStore store(LocateStoreFolder());
    CStoredFile stored;
    // Context 0 only decides where the search begins; the other contexts follow, so the caller
    // need not know the right one.
    if (!FindStoredFile(store, record->m_nFileId, 0, stored)) return;
    // Only empty fields are filled, so a folder or name the plug-in has set stays, and a repeated
    // call changes nothing more.
    if (folder.IsEmpty()) folder = stored.strFolder.c_str();
    // The name from the history must be a plain file name before it enters the record, because
    // names from records are later joined to folders.
    if (record->m_strFileName.IsEmpty() && IsPlain(stored.strFileName)) {
        record->m_strFileName = stored.strFileName.c_str();
    }
}

// Records the plug-in makes from the history lack the local places; the store knows them.
void ChannelProxy::AddFormFile(CFormFileInfo* form)
{
    Guarded(L"LinkAgent::AddFormFile", [&] {
        if (form != nullptr) CompleteFromHistory(form, form->m_strFormFolder);
        return true;
    });
}

void ChannelProxy::UpdateFormFile(CFormFileInfo* form)
{
    // The same completion as for a new form, since an update can bring a file id whose folder and
    // name are still missing.
    Guarded(L"LinkAgent::UpdateFormFile", [&] {
        if (form != nullptr) CompleteFromHistory(form, form->m_strFormFolder);
        return true;
    });
}

void ChannelProxy::AddUploadFile(CUploadFileInfo* upload)
{
    Guarded(L"LinkAgent::AddUploadFile", [&] {
        // For an upload the recorded folder goes into the local folder, the field UploadFiles and
        // DownloadUploadFile read.
        if (upload != nullptr) CompleteFromHistory(upload, upload->m_strLocalFolder);
        return true;
    });
}

} // namespace LinkAgent

// extern "C" keeps the exported name undecorated, so a client can look the function up by its
// plain name.
extern "C" __declspec(dllexport) IChannelProxy* GetChannelProxy()
{
    // Never released: it lives as long as the library stays loaded.
    return &LinkAgent::ChannelProxy::Instance();
}

// Optional exports (reader/IChannelProxy.h): a client that does not look for them gets every
// report written on its own.
extern "C" __declspec(dllexport) void OpenReportBatch()
{
    LinkAgent::ChannelProxy::Instance().OpenReportBatch();
}

extern "C" __declspec(dllexport) BOOL CloseReportBatch()
{
    // Turned into BOOL, a plain integer, because the export has a C interface.
    return LinkAgent::ChannelProxy::Instance().CloseReportBatch() ? TRUE : FALSE;
}
