#pragma once
// An activity of the reference store with a number of tax-patch rows and one feedback group
// of as many files, for the benchmarks of the activity window.
#include <windows.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace RowsActivity {

inline std::string Record(const char* kind, int id, int n)
{
    const std::string name = std::string(kind) + "-" + std::to_string(n) + ".pdf";
    return "{\"id\":" + std::to_string(id) + ",\"fileName\":\"" + name +
           "\",\"localFolder\":\"%STORE%\\\\local\\\\downloads\\\\\",\"serverRef\":\"" + name +
           "\",\"downloadId\":" + std::to_string(id) + ",\"displayName\":\"" + name +
           "\",\"downloadInfo\":\"\",\"state\":" + std::to_string(n % 2) + "}";
}

// activities\<number>.json under the store: nRows tax patches and one feedback group of nRows files.
inline void Write(const std::filesystem::path& store, int number, int nRows)
{
    std::string downloads, files;
    for (int i = 0; i < nRows; ++i) {
        if (i) downloads += ",", files += ",";
        downloads += Record("patch", 100000 + i, i);
        files += Record("feedback", 200000 + i, i);
    }
    std::filesystem::create_directories(store / L"activities");
    std::ofstream(store / L"activities" / (std::to_wstring(number) + L".json"), std::ios::binary)
        << "{\"title\":\"bench\",\"startDate\":\"2026-01-01\",\"endDate\":\"2099-12-31\",\"taskId\":"
        << number << ",\"contextId\":1,\"contextText\":\"bench\",\"contextCode\":" << number
        << ",\"valid\":true,\"downloads\":[" << downloads << "],\"feedback\":[{\"files\":[" << files << "]}]}";
}

} // namespace RowsActivity
