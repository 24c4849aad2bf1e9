// Prints how long LinkAgent's GetActivityInfo takes for activities of 1,000 and 10,000 file
// records, against reading and parsing the same store file with jsoncpp alone, measured in
// the same run (median of several runs). The goal is a ratio of at most 2.
#include "ActivityGenerator.h"
#include "ModulePath.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include <json/json.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int kRuns = 9;

double Milliseconds(const std::function<void()>& work)
{
    const double start = TestUtil::NowMs();
    work();
    return TestUtil::NowMs() - start;
}

std::string ReadFileBytes(const std::wstring& path)
{
    Handles::unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    std::string bytes;
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size)) return bytes;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        bytes.clear();
    }
    return bytes;
}

// The same reader settings as the store uses.
bool ParseAlone(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 64;
    builder["failIfExtra"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    return reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors);
}

} // namespace

int main()
{
    // Removed with what the service wrote into it when the benchmark ends.
    const TempFolder storeFolder(L"linkagent-bench");
    const std::wstring& store = storeFolder.Path();
    SetEnvironmentVariableW(L"LINKAGENT_STORE", store.c_str());

    const std::wstring library = Handles::ModuleSibling(nullptr, L"LinkAgent.dll");
    Handles::unique_hmodule channel = Handles::LoadLibraryBeside(library.c_str());
    auto get = channel ? reinterpret_cast<GetChannelProxyFn>(reinterpret_cast<void*>(
                             GetProcAddress(channel.Get(), "GetChannelProxy")))
                       : nullptr;
    IChannelProxy* proxy = get ? get() : nullptr;
    if (proxy == nullptr) {
        std::fprintf(stderr, "ActivityInfoBench: cannot load LinkAgent.dll beside the program\n");
        return 2;
    }

    std::printf("%8s %10s %12s %18s %7s\n", "records", "file KiB", "parse ms", "GetActivityInfo ms",
                "ratio");
    bool met = true;
    for (int records : {1000, 10000}) {
        const int number = records;
        if (!StoreGen::WriteActivity(store, number, records)) {
            std::fprintf(stderr, "ActivityInfoBench: cannot write the store in %ls\n", store.c_str());
            return 2;
        }
        const std::wstring file = store + L"\\activities\\" + std::to_wstring(number) + L".json";
        std::vector<double> parse, fill;
        bool ok = true;
        for (int run = 0; run < kRuns; ++run) {
            parse.push_back(Milliseconds([&] { ok = ParseAlone(file) && ok; }));
            auto info = std::make_unique<CActivityInfo>();
            fill.push_back(Milliseconds([&] { ok = proxy->GetActivityInfo(number, info.get()) && ok; }));
        }
        if (!ok) {
            std::fprintf(stderr, "ActivityInfoBench: the activity did not load\n");
            return 2;
        }
        const double ratio = TestUtil::Median(fill) / TestUtil::Median(parse);
        met = met && ratio <= 2.0;
        std::printf("%8d %10zu %12.1f %18.1f %6.2fx\n", records, ReadFileBytes(file).size() / 1024,
                    TestUtil::Median(parse), TestUtil::Median(fill), ratio);
    }
    std::printf("goal: at most 2.00x -- %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
