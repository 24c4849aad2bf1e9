#pragma once
// The store's files are written through the house's atomic writer, with temporary names of
// their own ("~linkagent-...") that only this service sweeps away.
#include "AtomicWrite/CAtomicFileWriter.h"
#include "CFileStamp.h"
#include <string>

namespace LinkAgent {

class CFileWriter : public AtomicWrite::CAtomicFileWriter {
public:
    // failAfterBytes: test-only fault, the write fails once that many bytes went out (-1: never).
    CFileWriter(const std::wstring& folder, __int64 failAfterBytes);

    using CAtomicFileWriter::Commit;
    // Commit, with flushed receiving the stamp of the file as it was flushed (size -1 when the
    // system could not tell).
    [[nodiscard]] bool Commit(const std::wstring& finalPath, CFileStamp* flushed);
};

// Creates folder when it is missing and its parent exists; true when it is a folder then.
[[nodiscard]] bool EnsureFolder(const std::wstring& folder);

} // namespace LinkAgent
