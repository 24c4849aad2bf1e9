/*
 * Builds one synthetic activity as a JSON tree in memory and writes it out as a single file.
 * WriteActivity fills in the fixed header fields, then calls AddRecord once per index, which picks
 * the list from the index alone, so the same arguments give the same content. Feedback records are
 * gathered separately and attached as one group after the loop. Nothing touches the disk until the
 * tree is complete.
 */
#include "ActivityGenerator.h"
#include "UniqueHandle.h"
#include <json/json.h>
#include <windows.h>

namespace StoreGen {

namespace {

std::string Numbered(const char* prefix, int index, const char* suffix)
{
    return prefix + std::to_string(index) + suffix;
}

// name: the file name without its extension.
Json::Value FileRecord(int id, const std::string& name, const char* ext, int requirementId)
{
    Json::Value record(Json::objectValue);
    record["id"] = id;
    record["taskId"] = 7000;
    record["requirementId"] = requirementId;
    record["fileName"] = name + "." + ext;
    record["ext"] = ext;
    record["localFolder"] = "%STORE%\\local\\downloads\\";
    record["serverRef"] = name + "." + ext;
    record["state"] = 0;
    return record;
}

// The remainder by 5 picks the list: ten records give four downloads, two uploads, two forms and
// two feedback files. Index 7 has remainder 2, so it becomes an upload with id 100007.
void AddRecord(Json::Value& doc, Json::Value& feedbackFiles, int index)
{
    const int id = 100000 + index;
    switch (index % 5) {
    case 0:
    case 1: {
        Json::Value record = FileRecord(id, Numbered(u8"第", index, u8"号税务补丁说明"), "pdf", 0);
        record["downloadId"] = 800000 + index;
        record["displayName"] = Numbered(u8"第", index, u8"号税务补丁说明");
        record["downloadInfo"] = "";
        doc["downloads"].append(record);
        break;
    }
    case 2: {
        Json::Value record = FileRecord(id, Numbered(u8"上传资料", index, ""), "pdf", 11);
        record["displayName"] = Numbered(u8"需上传的第", index, u8"份资料");
        record["fileTypes"] = "pdf,xlsx,docx";
        record["uploadInfo"] = "";
        doc["uploads"].append(record);
        break;
    }
    case 3: {
        Json::Value record = FileRecord(id, Numbered(u8"表单数据", index, ""), "xml", 12);
        record["displayName"] = Numbered(u8"企业信息采集表（", index, u8"）");
        record["formFolder"] = "%STORE%\\local\\forms\\generated";
        record["reportInfo"] = "";
        doc["forms"].append(record);
        break;
    }
    default: {
        Json::Value record = FileRecord(id, Numbered(u8"反馈意见", index, ""), "txt", 0);
        record["displayName"] = Numbered(u8"第", index, u8"份反馈意见");
        record["feedBackText"] = u8"资料齐全，审核通过。";
        // Kept out of doc because feedback files sit one level deeper, inside the group that
        // WriteActivity appends.
        feedbackFiles.append(record);
        break;
    }
    }
}

// Replaces an existing file. A failure midway can leave a truncated file behind, so false does not
// mean the old content survived.
bool WriteFile(const std::wstring& path, const std::string& text)
{
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

} // namespace

bool WriteActivity(const std::wstring& storeFolder, int number, int fileCount)
{
    // Zero is accepted and still yields one feedback group with an empty file list.
    if (fileCount < 0) return false;
    Json::Value doc(Json::objectValue);
    doc["title"] = Numbered(u8"生成的大型活动 ", number, u8"：批量资料报送");
    doc["startDate"] = "2026-12-01";
    doc["endDate"] = "2027-06-30";
    doc["content"] = u8"本活动由生成工具写入，用于检验大量文件记录时的载入速度。";
    doc["taskId"] = 7000;
    // Number 1234 gives contextId 934 and, below, contextCode 9234; both repeat for larger
    // numbers.
    doc["contextId"] = 900 + number % 100;
    doc["contextText"] = u8"示例科技有限公司";
    doc["contextCode"] = 9000 + number % 1000;
    doc["valid"] = true;
    // Created up front so that a list without records is written as an empty array instead of
    // being absent.
    for (const char* list : {"downloads", "uploads", "forms", "feedback"}) {
        doc[list] = Json::Value(Json::arrayValue);
    }
    Json::Value requirement(Json::objectValue);
    // Matches the requirementId 11 that AddRecord gives upload records.
    requirement["id"] = 11;
    requirement["type"] = 0;
    requirement["params"] = u8"{\"fileName\":\"上传资料\",\"ext\":\"pdf,xlsx,docx\"}";
    doc["requirements"].append(requirement);

    Json::Value feedbackFiles(Json::arrayValue);
    for (int i = 0; i < fileCount; ++i) AddRecord(doc, feedbackFiles, i);
    Json::Value group(Json::objectValue);
    group["spare1"] = u8"审核反馈";
    group["files"] = feedbackFiles;
    doc["feedback"].append(group);

    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    builder["emitUTF8"] = true;
    const std::wstring folder = storeFolder + L"\\activities";
    // CreateDirectoryW makes one level at a time, so the parent comes first. Results are ignored
    // because an existing folder also reports failure; a folder that is really missing makes
    // WriteFile fail.
    CreateDirectoryW(storeFolder.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteFile(folder + L"\\" + std::to_wstring(number) + L".json",
                     Json::writeString(builder, doc) + "\n");
}

} // namespace StoreGen
