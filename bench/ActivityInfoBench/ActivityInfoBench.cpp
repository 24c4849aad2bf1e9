// LinkAgent's GetActivityInfo for activities of 1,000 and 10,000 file records, two ways, each
// against the same work done plainly in the same run (medians of several runs):
// - the cold call, the first one after the activity file changed, against reading and
//   parsing that file with jsoncpp alone (goal: at most 2x);
// - the cached call, the file unchanged, against a lookup: asking both store files for their
//   stamps and copying records already in memory into a fresh activity (goal: at most 2x).
//   ActivityInfoBench [--runs N] [--check]
#include "ActivityGenerator.h"
#include "BenchReport.h"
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

// A new last write time, so the service's cache sees another version of the file.
bool Touch(const std::wstring& path, int n)
{
    Handles::unique_file file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    FILETIME when{};
    GetSystemTimeAsFileTime(&when);
    ULARGE_INTEGER t{{when.dwLowDateTime, when.dwHighDateTime}};
    t.QuadPart += static_cast<ULONGLONG>(n + 1) * 10000000ULL;
    when.dwLowDateTime = t.LowPart;
    when.dwHighDateTime = t.HighPart;
    return file && SetFileTime(file.Get(), nullptr, nullptr, &when);
}

template <typename TRecord>
void CopyRecords(const BaseLib::CList<TRecord>& from, BaseLib::CList<TRecord>& to)
{
    for (int i = 0; i < from.GetSize(); ++i) {
        auto* record = new TRecord; // owned by the list
        record->CopyFrom(from.GetAt(i));
        to.Add(record);
    }
}

// What a cache hit cannot do without: the two stamps that tell the files unchanged, and the
// caller's records filled from memory.
void Lookup(const std::wstring& activityFile, const std::wstring& stateFile, const CActivityInfo& held,
            CActivityInfo& info)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    static_cast<void>(GetFileAttributesExW(activityFile.c_str(), GetFileExInfoStandard, &data));
    static_cast<void>(GetFileAttributesExW(stateFile.c_str(), GetFileExInfoStandard, &data));
    info.m_strTitle = held.m_strTitle;
    info.m_strContent = held.m_strContent;
    info.m_strContextText = held.m_strContextText;
    CopyRecords(held.m_lstDownload, info.m_lstDownload);
    CopyRecords(held.m_lstUpload, info.m_lstUpload);
    CopyRecords(held.m_lstForm, info.m_lstForm);
    for (int g = 0; g < held.m_lstFeedBack.GetSize(); ++g) {
        auto* group = new CFeedBackInfo; // owned by the list
        group->m_strSpare1 = held.m_lstFeedBack.GetAt(g)->m_strSpare1;
        CopyRecords(held.m_lstFeedBack.GetAt(g)->m_lstFile, group->m_lstFile);
        info.m_lstFeedBack.Add(group);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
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

    const int nRuns = TestUtil::ArgInt(argc, argv, L"--runs", 9);
    BenchReport report(L"ActivityInfoBench", argc, argv);
    wprintf(L"ActivityInfoBench: GetActivityInfo, medians of %d runs (fastest-slowest)\n", nRuns);
    for (int records : {1000, 10000}) {
        const int number = records;
        if (!StoreGen::WriteActivity(store, number, records)) {
            return report.Fail(L"cannot write the store");
        }
        const std::wstring file = store + L"\\activities\\" + std::to_wstring(number) + L".json";
        const std::wstring state = store + L"\\state.json";
        CActivityInfo held;
        bool ok = proxy->GetActivityInfo(number, &held);
        std::vector<double> parse, cold, cached, lookup;
        for (int run = 0; run < nRuns && ok; ++run) {
            parse.push_back(Milliseconds([&] { ok = ParseAlone(file) && ok; }));
            ok = Touch(file, run) && ok;
            auto info = std::make_unique<CActivityInfo>();
            cold.push_back(Milliseconds([&] { ok = proxy->GetActivityInfo(number, info.get()) && ok; }));
            info = std::make_unique<CActivityInfo>();
            cached.push_back(Milliseconds([&] { ok = proxy->GetActivityInfo(number, info.get()) && ok; }));
            info = std::make_unique<CActivityInfo>();
            lookup.push_back(Milliseconds([&] { Lookup(file, state, held, *info); }));
        }
        if (!ok) return report.Fail(L"the activity did not load");
        wprintf(L"%d records, %zu KiB\n", records, ReadFileBytes(file).size() / 1024);
        const CSpread parseMs = BenchReport::SpreadOf(parse), coldMs = BenchReport::SpreadOf(cold);
        const CSpread cachedMs = BenchReport::SpreadOf(cached), lookupMs = BenchReport::SpreadOf(lookup);
        BenchReport::PrintSpread(L"jsoncpp: read and parse the file", parseMs);
        BenchReport::PrintSpread(L"GetActivityInfo, first call after a change", coldMs);
        BenchReport::PrintSpread(L"lookup: two stamps, records copied from memory", lookupMs);
        BenchReport::PrintSpread(L"GetActivityInfo, file unchanged", cachedMs);
        const std::wstring size = std::to_wstring(records) + L" records";
        report.Goal((L"cold call / parse, " + size).c_str(), BenchReport::Ratio(coldMs.median, parseMs.median), 2.0);
        report.Goal((L"cached call / lookup, " + size).c_str(), BenchReport::Ratio(cachedMs.median, lookupMs.median), 2.0);
    }
    return report.Finish();
}
