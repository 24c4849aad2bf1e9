/*
 * Writes a whole byte string through a temporary file in the target's own folder and puts it under
 * the final name only once every chunk is written, so a failed write never reaches Commit.
 */
#include "FormEngine/AtomicFile.h"
#include "AtomicWrite/CAtomicFileWriter.h"
#include "FormEngine/CXmlSource.h"
#include <algorithm>

namespace FormEngine {

namespace {

constexpr wchar_t kTempPrefix[] = L"~form-";
constexpr size_t kChunk = 1u << 20;

} // namespace

bool WriteFileAtomically(const std::wstring& path, const std::string& bytes, std::wstring& error)
{
    const std::wstring name = LeafName(path);
    AtomicWrite::CAtomicFileWriter writer(FolderOf(path), kTempPrefix);
    if (!writer.IsOpen()) {
        error = name + L": 无法在表单文件夹中写入 (错误 " + std::to_wstring(writer.Error()) + L")";
        return false;
    }
    bool ok = true;
    // Empty bytes skip the loop and still reach Commit.
    for (size_t done = 0; ok && done < bytes.size(); done += kChunk) {
        // At most kChunk, so the cast to DWORD loses nothing.
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kChunk));
        ok = writer.Write(bytes.data() + done, chunk);
    }
    if (!ok || !writer.Commit(path)) {
        error = name + L": 保存失败 (错误 " + std::to_wstring(writer.Error()) + L"), 原来的文件未改动";
        return false;
    }
    return true;
}

} // namespace FormEngine
