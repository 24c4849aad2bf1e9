/*
 * Commits a store file and can report the stamp it had just before the rename, so that a caller
 * can later tell whether the path still holds that very file. It also creates a missing store
 * folder, one level deep only.
 */
#include "CFileWriter.h"
#include "TextUtil.h"

namespace LinkAgent {

namespace {

constexpr wchar_t kTempPrefix[] = L"~linkagent-";

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

CFileWriter::CFileWriter(const std::wstring& folder, __int64 failAfterBytes)
    : CAtomicFileWriter(folder, kTempPrefix, failAfterBytes)
{
}

bool CFileWriter::Commit(const std::wstring& finalPath, CFileStamp* flushed)
{
    // Flushed before the stamp is taken, so that the stamp describes the file with its content
    // written out.
    if (!IsOpen() || !Flush()) return false;
    // The file keeps its index when it is renamed into place.
    if (flushed != nullptr && !StampOf(GetHandle(), *flushed)) flushed->nSize = -1;
    return CAtomicFileWriter::Commit(finalPath);
}

bool EnsureFolder(const std::wstring& folder)
{
    if (folder.empty()) return false;
    const std::wstring path = WithoutTrailingSeparators(folder);
    if (IsFolder(path)) return true;
    std::wstring parent, leaf;
    if (!SplitPath(path, parent, leaf) || !IsFolder(WithoutTrailingSeparators(parent + L"\\"))) {
        return false;
    }
    // The second look covers another process creating the folder after the first check: creation
    // fails then, but the folder is there.
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || IsFolder(path);
}

} // namespace LinkAgent
