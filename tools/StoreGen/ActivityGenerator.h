#pragma once
// Writes large activities into a store folder, in the format LinkAgent reads
// (libs/LinkAgent/STORE.md). Used by StoreGen.exe and the benchmark.
#include <string>

namespace StoreGen {

// activities\<number>.json with fileCount file records spread over the download, upload,
// form and feedback lists; creates the activities folder when missing.
[[nodiscard]] bool WriteActivity(const std::wstring& storeFolder, int number, int fileCount);

} // namespace StoreGen
