// StoreGen <store folder> <activity number> <file records>
// Writes one large activity into a LinkAgent store, for load tests and the benchmark.
#include "ActivityGenerator.h"
#include <cstdio>
#include <cwchar>
#include <windows.h>
#include <shellapi.h>

namespace {

bool ParseCount(const wchar_t* text, int& value)
{
    wchar_t* end = nullptr;
    const long number = wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || number < 0 || number > 10000000) return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

int main()
{
    int argc = 0;
    // Owned by the system's local heap; released with LocalFree below.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int number = 0;
    int count = 0;
    if (argv == nullptr || argc != 4 || !ParseCount(argv[2], number) || !ParseCount(argv[3], count)) {
        std::fprintf(stderr, "usage: StoreGen <store folder> <activity number> <file records>\n");
        LocalFree(argv);
        return 1;
    }
    const bool ok = StoreGen::WriteActivity(argv[1], number, count);
    if (!ok) std::fprintf(stderr, "StoreGen: cannot write the activity\n");
    LocalFree(argv);
    return ok ? 0 : 2;
}
