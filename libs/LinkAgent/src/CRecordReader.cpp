/*
 * Fills the plug-in's records from JSON store documents. Tables pair a key with the member it
 * fills, and ReadFields applies them to one record; a reader for a derived record runs its base
 * reader first. ReadActivity starts the work for a whole activity and builds its lists through
 * AppendAll. Reports from state.json are laid over the document's values afterwards, so they win,
 * and they need the ids read before them.
 */
#include "CRecordReader.h"
#include "JsonFile.h"
#include "BaseLib/BaseLib.h"
#include "TextUtil.h"

namespace LinkAgent {

namespace {

// One table row: a JSON key and the text member of R it fills. Since R is part of the type, a
// table works only with a record seen as exactly that type, which is why base fields are read
// through a reference to the base.
template <class R>
struct CTextField {
    const char* key;
    BaseLib::CTString R::*member;
};

template <class R>
struct CNumberField {
    const char* key;
    int R::*member;
};

const CTextField<CActivityInfo> kActivityTexts[] = {
    {"title", &CActivityInfo::m_strTitle},         {"spare1", &CActivityInfo::m_strSpare1},
    {"spare2", &CActivityInfo::m_strSpare2},       {"spare3", &CActivityInfo::m_strSpare3},
    {"spare4", &CActivityInfo::m_strSpare4},       {"spare5", &CActivityInfo::m_strSpare5},
    {"startDate", &CActivityInfo::m_strStartDate}, {"endDate", &CActivityInfo::m_strEndDate},
    {"spare6", &CActivityInfo::m_strSpare6},       {"contextText", &CActivityInfo::m_strContextText},
    {"spare7", &CActivityInfo::m_strSpare7},       {"content", &CActivityInfo::m_strContent},
};
// The keys valid, read and completion are not listed here: ReadActivity reads them itself, with
// their own defaults and reports.
const CNumberField<CActivityInfo> kActivityNumbers[] = {
    {"taskId", &CActivityInfo::m_nTaskId},
    {"contextId", &CActivityInfo::m_nContextId},
    {"spareNumber", &CActivityInfo::m_nSpare},
    {"contextCode", &CActivityInfo::m_nContextCode},
};

// The key localFolder is left out on purpose: a row here would go through Text and skip the check
// that Folder makes.
const CTextField<CFileInfo> kFileTexts[] = {
    {"fileName", &CFileInfo::m_strFileName},
    {"ext", &CFileInfo::m_strExt},
    {"fileKind", &CFileInfo::m_strFileKind},
    {"serverRef", &CFileInfo::m_strServerRef},
};
const CNumberField<CFileInfo> kFileNumbers[] = {
    {"id", &CFileInfo::m_nId},           {"fileId", &CFileInfo::m_nFileId},
    {"taskId", &CFileInfo::m_nTaskId},   {"requirementId", &CFileInfo::m_nRequirementId},
    {"state", &CFileInfo::m_nState},
};

const CTextField<CDownLoadFileInfo> kDownloadTexts[] = {
    {"displayName", &CDownLoadFileInfo::m_strDisplayName},
    {"downloadInfo", &CDownLoadFileInfo::m_strDownloadInfo},
    {"spare", &CDownLoadFileInfo::m_strSpare},
};
const CNumberField<CDownLoadFileInfo> kDownloadNumbers[] = {
    {"downloadId", &CDownLoadFileInfo::m_nDownloadId},
};

const CTextField<CFeedBackFileInfo> kFeedBackTexts[] = {
    {"feedBackText", &CFeedBackFileInfo::m_strFeedBackText},
};
const CNumberField<CFeedBackFileInfo> kFeedBackNumbers[] = {
    {"spareNumber", &CFeedBackFileInfo::m_nSpare},
};

const CTextField<CUploadFileInfo> kUploadTexts[] = {
    {"uploadInfo", &CUploadFileInfo::m_strUploadInfo},
    {"displayName", &CUploadFileInfo::m_strDisplayName},
    {"fileTypes", &CUploadFileInfo::m_strFileTypes},
};
const CNumberField<CUploadFileInfo> kUploadNumbers[] = {
    {"refillAge", &CUploadFileInfo::m_nRefillAge},
};

// As with localFolder, formFolder is read by ReadForm through Folder and must not become a row
// here.
const CTextField<CFormFileInfo> kFormTexts[] = {
    {"displayName", &CFormFileInfo::m_strDisplayName},
    {"reportInfo", &CFormFileInfo::m_strReportInfo},
    {"spare", &CFormFileInfo::m_strSpare},
};
const CNumberField<CFormFileInfo> kFormNumbers[] = {
    {"refillAge", &CFormFileInfo::m_nRefillAge},
};

const CTextField<CFeedBackInfo> kGroupTexts[] = {
    {"spare1", &CFeedBackInfo::m_strSpare1},
    {"spare2", &CFeedBackInfo::m_strSpare2},
    {"spare3", &CFeedBackInfo::m_strSpare3},
    {"spare4", &CFeedBackInfo::m_strSpare4},
};
const CNumberField<CFeedBackInfo> kGroupNumbers[] = {
    {"spareNumber1", &CFeedBackInfo::m_nSpare1},
    {"spareNumber2", &CFeedBackInfo::m_nSpare2},
};

const CTextField<CUploadHistoryInfo> kHistoryTexts[] = {
    {"serverRef", &CUploadHistoryInfo::m_strServerRef},
    {"fileName", &CUploadHistoryInfo::m_strFileName},
    {"info", &CUploadHistoryInfo::m_strInfo},
};
const CNumberField<CUploadHistoryInfo> kHistoryNumbers[] = {
    {"fileId", &CUploadHistoryInfo::m_nFileId},
    {"requirementId", &CUploadHistoryInfo::m_nRequirementId},
};

// Gives a shared empty array when the key is missing or holds something else, so callers can loop
// without a check. The result refers into doc otherwise and lives only as long as doc does. doc
// must be an object or null, as find accepts nothing else.
const Json::Value& List(const Json::Value& doc, const char* key)
{
    static const Json::Value kEmpty(Json::arrayValue);
    const Json::Value* value = doc.find(key, key + std::strlen(key));
    return value != nullptr && value->isArray() ? *value : kEmpty;
}

// Creates one R per object in array and hands it to list, which owns it from then on. R is named
// by the caller because it cannot be deduced. Entries that are not objects are skipped, so the
// list can be shorter than the array.
template <class R, class Element, class Read>
void AppendAll(const Json::Value& array, BaseLib::CList<Element>& list, const Read& read)
{
    for (const Json::Value& object : array) {
        if (!object.isObject()) continue;
        auto* element = new R();
        read(object, *element);
        list.Add(element);
    }
}

} // namespace

// Kind 2 and id 15 give "2:15". The colon keeps pairs apart that would otherwise run together,
// such as 1 and 12 against 11 and 2.
std::string FileStateKey(int kind, int id)
{
    return std::to_string(kind) + ":" + std::to_string(id);
}

// The record id comes first, the file id is the fallback: id 7 gives "r7", id 0 with file id 9
// gives "f9". The letters keep the two number ranges from meeting in one section of state.json.
std::string SavedPathKey(const CFileInfo& record)
{
    if (record.m_nId != 0) return "r" + std::to_string(record.m_nId);
    if (record.m_nFileId != 0) return "f" + std::to_string(record.m_nFileId);
    return {};
}

// Store, state and tag are kept by reference or pointer, so they must outlive the reader. The
// allowed folders are worked out once here; a later change of the download root needs a new
// reader.
CRecordReader::CRecordReader(const CStore& store, const Json::Value& state, const wchar_t* tag)
    : m_store(store), m_state(state), m_folders(store), m_pszTag(tag)
{
}

// Leaves target as it was when the key gives no raw string. ApplyFileState relies on this: a
// report without info keeps the document's text.
void CRecordReader::Text(const Json::Value& object, const char* key,
                         BaseLib::CTString& target) const
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (JsonRawString(object, key, begin, end)) {
        AssignUtf8(target, begin, static_cast<size_t>(end - begin));
    }
}

// Expands the text through the store and lets CPublishedFolders judge the result. A refused folder
// sets target to empty, while a missing key leaves it alone.
void CRecordReader::Folder(const Json::Value& object, const char* key,
                           BaseLib::CTString& target) const
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!JsonRawString(object, key, begin, end)) return;
    // The records of an activity mostly share a few folders, and checking one resolves its
    // full path: each distinct text is checked once per fill.
    std::string text(begin, end);
    // Keyed by the text before expansion, so two spellings of one folder are checked separately.
    // The map changes inside const methods: one reader must not serve two threads at once.
    auto known = m_checkedFolders.find(text);
    if (known == m_checkedFolders.end()) {
        // Moving text away does not disturb Expand, since begin and end point into the document
        // and not into text.
        known = m_checkedFolders.emplace(std::move(text), m_folders.Checked(m_store.Expand(begin, end), m_pszTag))
                    .first;
    }
    target.Assign(known->second.data(), static_cast<int>(known->second.size()));
}

// Text is private, so the member functions that call this pass it in as a pointer; this free
// function could not name it itself.
template <class R, size_t T, size_t N>
static void ReadFields(const CRecordReader& reader, const Json::Value& object, R& record,
                       const CTextField<R> (&texts)[T], const CNumberField<R> (&numbers)[N],
                       void (CRecordReader::*text)(const Json::Value&, const char*,
                                                   BaseLib::CTString&) const)
{
    for (const auto& field : texts) (reader.*text)(object, field.key, record.*field.member);
    for (const auto& field : numbers) {
        // The current value is the default, so a missing number changes nothing.
        record.*field.member = JsonInt(object, field.key, record.*field.member);
    }
}

void CRecordReader::ReadFileBase(const Json::Value& object, CFileInfo& record) const
{
    ReadFields(*this, object, record, kFileTexts, kFileNumbers, &CRecordReader::Text);
    Folder(object, "localFolder", record.m_strLocalFolder);
}

// Applies no report from state.json itself; ReadFeedBackFile adds that for its own records.
void CRecordReader::ReadDownload(const Json::Value& object, CDownLoadFileInfo& record) const
{
    ReadFileBase(object, record);
    ReadFields(*this, object, record, kDownloadTexts, kDownloadNumbers, &CRecordReader::Text);
}

void CRecordReader::ReadFeedBackFile(const Json::Value& object, CFeedBackFileInfo& record) const
{
    ReadDownload(object, record);
    ReadFields(*this, object, record, kFeedBackTexts, kFeedBackNumbers, &CRecordReader::Text);
    // Has to follow the table, or the document's downloadInfo would overwrite the reported one.
    // Feedback files share kind 1 with uploads, so records of both with the same id find the same
    // report.
    ApplyFileState(1, record.m_nId, record.m_nState, record.m_strDownloadInfo);
}

// The base fields come first because both reports are looked up by the ids they fill. The saved
// path comes last and replaces the folder and file name from the document.
void CRecordReader::ReadUpload(const Json::Value& object, CUploadFileInfo& record) const
{
    ReadFileBase(object, record);
    ReadFields(*this, object, record, kUploadTexts, kUploadNumbers, &CRecordReader::Text);
    ApplyFileState(1, record.m_nId, record.m_nState, record.m_strUploadInfo);
    ApplySavedPath("uploadPaths", record, record.m_strLocalFolder);
}

void CRecordReader::ReadForm(const Json::Value& object, CFormFileInfo& record) const
{
    ReadFileBase(object, record);
    ReadFields(*this, object, record, kFormTexts, kFormNumbers, &CRecordReader::Text);
    Folder(object, "formFolder", record.m_strFormFolder);
    ApplyFileState(2, record.m_nId, record.m_nState, record.m_strReportInfo);
    // The saved path goes to the local folder; the form folder keeps what the document gave.
    ApplySavedPath("formFiles", record, record.m_strLocalFolder);
}

// A params value that is neither string nor object leaves the member untouched.
void CRecordReader::ReadRequirement(const Json::Value& object, CRequirement& requirement) const
{
    requirement.m_nId = JsonInt(object, "id", 0);
    requirement.m_nType = JsonInt(object, "type", 0);
    const Json::Value& params = object["params"];
    if (params.isString()) {
        Text(object, "params", requirement.m_strParams);
    } else if (params.isObject()) {
        // Hand-written stores may give the parameters as an object: the plug-in gets its text.
        Json::StreamWriterBuilder builder;
        // No indentation puts the text on one line, as in {"a":1}.
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        const std::string text = Json::writeString(builder, params);
        AssignUtf8(requirement.m_strParams, text.data(), text.size());
    }
}

// Two levels of lists: each group fills its own file list, and those files get their reports just
// as single records do.
void CRecordReader::ReadFeedBackGroup(const Json::Value& object, CFeedBackInfo& group) const
{
    ReadFields(*this, object, group, kGroupTexts, kGroupNumbers, &CRecordReader::Text);
    AppendAll<CFeedBackFileInfo>(List(object, "files"), group.m_lstFile,
                                 [this](const Json::Value& o, CFeedBackFileInfo& r) {
                                     ReadFeedBackFile(o, r);
                                 });
}

void CRecordReader::ReadHistoryEntry(const Json::Value& entry, CUploadHistoryInfo& history) const
{
    ReadFields(*this, entry, history, kHistoryTexts, kHistoryNumbers, &CRecordReader::Text);
}

// Looks up the report under FileStateKey, for instance "1:12" for upload 12, and returns whether
// there was one. Either part may be missing from it and then keeps its value from the document.
bool CRecordReader::ApplyFileState(int kind, int id, int& state, BaseLib::CTString& info) const
{
    // Records without an id would all share one key, so they take no report.
    if (id == 0) return false;
    const Json::Value& reports = m_state["fileStates"];
    if (!reports.isObject()) return false;
    const std::string key = FileStateKey(kind, id);
    const Json::Value* report = reports.find(key.data(), key.data() + key.size());
    if (report == nullptr || !report->isObject()) return false;
    state = JsonInt(*report, "state", state);
    Text(*report, "info", info);
    return true;
}

// Splits the saved path into folder and file name and sets both, or neither when the path is
// refused. The record's ids must be filled already, as the key is made from them; its m_strExt
// stays as the document gave it.
void CRecordReader::ApplySavedPath(const char* section, CFileInfo& record,
                                   BaseLib::CTString& folder) const
{
    const std::string key = SavedPathKey(record);
    const Json::Value& paths = m_state[section];
    if (key.empty() || !paths.isObject()) return;
    std::wstring path = Utf8ToWide(JsonString(paths, key.c_str()));
    std::wstring parent, name;
    // A saved path whose last part is not a plain name would be joined and opened later.
    if (!SplitPath(path, parent, name) || !::IsPlainLeafName(name.c_str())) return;
    folder = parent.c_str();
    record.m_strFileName = name.c_str();
}

// The number picks the read mark in state.json, whereas completion is found by the task id from
// the document. Texts and numbers are reset first, but the lists are only appended to, so elements
// already in info stay.
void CRecordReader::ReadActivity(const Json::Value& doc, int number, CActivityInfo& info) const
{
    // The record may hold an earlier fill: what the document leaves out must not survive.
    for (const auto& field : kActivityTexts) (info.*field.member).Empty();
    for (const auto& field : kActivityNumbers) info.*field.member = 0;
    ReadFields(*this, doc, info, kActivityTexts, kActivityNumbers, &CRecordReader::Text);
    info.m_bValid = JsonBool(doc, "valid", true);
    info.m_bRead = JsonBool(doc, "read", false);
    info.m_nCompletion = JsonInt(doc, "completion", 0);

    const std::string activityKey = std::to_string(number);
    const Json::Value& read = m_state["read"];
    // A mark in state.json beats the document's own; without one the document's value stands,
    // being the default.
    if (read.isObject()) info.m_bRead = JsonBool(read, activityKey.c_str(), info.m_bRead);
    // ReportCompletion codes are 0 nothing, 1 all done, 2 partly; the record counts 0, 2, 1.
    const std::string taskKey = std::to_string(info.m_nTaskId);
    const Json::Value& completion = m_state["completion"];
    if (completion.isObject()) {
        // The default -1 is none of the known codes, so a task without a report keeps the
        // document's completion.
        const int code = JsonInt(completion, taskKey.c_str(), -1);
        // Subtracting from 3 swaps the other two codes: 1 becomes 2 and 2 becomes 1. Code 0 needs
        // its own case, as it would become 3.
        if (code == 0 || code == 1 || code == 2) info.m_nCompletion = code == 0 ? 0 : 3 - code;
    }

    // The lists come after the fields above but do not depend on them: each element looks up its
    // reports by its own ids.
    AppendAll<CDownLoadFileInfo>(List(doc, "downloads"), info.m_lstDownload,
                                 [this](const Json::Value& o, CDownLoadFileInfo& r) {
                                     ReadDownload(o, r);
                                 });
    AppendAll<CUploadFileInfo>(List(doc, "uploads"), info.m_lstUpload,
                               [this](const Json::Value& o, CUploadFileInfo& r) { ReadUpload(o, r); });
    AppendAll<CFormFileInfo>(List(doc, "forms"), info.m_lstForm,
                             [this](const Json::Value& o, CFormFileInfo& r) { ReadForm(o, r); });
    AppendAll<CRequirement>(List(doc, "requirements"), info.m_lstRequirement,
                            [this](const Json::Value& o, CRequirement& r) { ReadRequirement(o, r); });
    AppendAll<CFeedBackInfo>(List(doc, "feedback"), info.m_lstFeedBack,
                             [this](const Json::Value& o, CFeedBackInfo& r) {
                                 ReadFeedBackGroup(o, r);
                             });
}

} // namespace LinkAgent
