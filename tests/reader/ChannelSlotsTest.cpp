/*
 * Checks the binary layout of the channel interface by calling its operations through the raw
 * function table instead of by name. The test loads the recording channel, walks a table that
 * pairs each position with a call and the log line it must cause, and compares the two after every
 * call. A match shows both that the position leads to the right operation and that the logged
 * arguments arrived in order.
 */
#include "PluginFixture.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

// Calls the proxy's function table at position slot, as a peer built by another compiler
// would: the members take "this" in ECX (thiscall) and the arguments on the stack.
template <typename R, typename... A>
R CallSlot(IChannelProxy* proxy, int slot, A... arguments)
{
    using Slot = R(__attribute__((thiscall)) *)(IChannelProxy*, A...);
    // The object begins with the pointer to its function table, so the proxy's address is read as
    // a pointer to that table.
    void* const* table = *reinterpret_cast<void* const* const*>(proxy);
    // Nothing checks the slot or the types. R and A must match the real operation, because a
    // thiscall callee removes its own stack arguments and a wrong list would leave the stack
    // unbalanced.
    return reinterpret_cast<Slot>(table[slot])(proxy, arguments...);
}

using Text = const wchar_t*;
using BaseLib::CList;
using BaseLib::CTString;

// One row of the table. The slot is passed to the callable as well as stored, so the position is
// written only once per row.
struct SlotCase {
    int nSlot;
    std::wstring strCall;   // what the recording channel logged, arguments included
    std::function<void(IChannelProxy*, int)> call;
};

// Calls a reserved position with no arguments and drops the result; the log line alone shows that
// it was reached.
void Unused(IChannelProxy* proxy, int slot) { CallSlot<bool>(proxy, slot); }

// The positions are the contract with the channel service: a slot moved in the interface
// compiles on both sides of this repository and breaks every peer built elsewhere.
TEST(ChannelSlotsTest, EachPositionReachesItsOperationWithItsArguments)
{
    const std::wstring folder = FixtureFolder(L"recording");
    RecordingControl recording;
    ASSERT_TRUE(recording.Load(folder));
    // The handle stays in scope until the test ends, because the proxy's functions live in this
    // module and unloading it would leave the table pointing at nothing.
    Handles::unique_hmodule channel = Handles::LoadLibraryBeside((folder + L"\\LinkAgent.dll").c_str());
    auto getProxy = reinterpret_cast<GetChannelProxyFn>(
        reinterpret_cast<void*>(::GetProcAddress(channel.Get(), "GetChannelProxy")));
    // Stops here when the export is missing, before the null pointer could be called.
    ASSERT_NE(nullptr, getProxy);
    IChannelProxy* proxy = getProxy();
    ASSERT_NE(nullptr, proxy);

    // Covers positions 0 to 32 without gaps, reserved ones included. Arguments differ from row to
    // row, so a mix-up shows in the text: if 4 and 5 were swapped, slot 4 would log
    // DownloadUploadFile(null,41) instead of DownloadForm(null,41).
    const SlotCase cases[] = {
        {0, L"Connect()", [](IChannelProxy* p, int s) { CallSlot<bool>(p, s); }},
        {1, L"GetVersion()", [](IChannelProxy* p, int s) { CallSlot<int>(p, s); }},
        {2, L"UpdateFileState(7,3,\"info\",2)",
         [](IChannelProxy* p, int s) { CallSlot<void, int, int, Text, int>(p, s, 7, 3, L"info", 2); }},
        {3, L"Reserved3()", Unused},
        {4, L"DownloadForm(null,41)", [](IChannelProxy* p, int s) { CallSlot<bool, CFormFileInfo*, int>(p, s, nullptr, 41); }},
        {5, L"DownloadUploadFile(null,42)",
         [](IChannelProxy* p, int s) { CallSlot<bool, CUploadFileInfo*, int>(p, s, nullptr, 42); }},
        {6, L"DownloadFile(null,43)",
         [](IChannelProxy* p, int s) { CallSlot<bool, CDownLoadFileInfo*, int>(p, s, nullptr, 43); }},
        {7, L"ReportForms(5,\"ctx\",null,44)",
         [](IChannelProxy* p, int s) {
             // The argument types are spelled out because nullptr would otherwise be deduced as
             // its own type rather than as the list pointer the operation takes.
             CallSlot<bool, int, Text, CList<CFormFileInfo>*, int>(p, s, 5, L"ctx", nullptr, 44);
         }},
        {8, L"UploadFiles(6,\"ctx\",null,45)",
         [](IChannelProxy* p, int s) {
             // Same shape as slot 7, so a swap of the two would call cleanly; only the logged name
             // gives it away.
             CallSlot<bool, int, Text, CList<CUploadFileInfo>*, int>(p, s, 6, L"ctx", nullptr, 45);
         }},
        {9, L"AddFormFile(null)", [](IChannelProxy* p, int s) { CallSlot<void, CFormFileInfo*>(p, s, nullptr); }},
        {10, L"AddUploadFile(null)", [](IChannelProxy* p, int s) { CallSlot<void, CUploadFileInfo*>(p, s, nullptr); }},
        {11, L"Reserved11()", Unused},
        {12, L"SaveUploadFile(\"C:\\up.pdf\",null)",
         [](IChannelProxy* p, int s) { CallSlot<void, Text, CUploadFileInfo*>(p, s, L"C:\\up.pdf", nullptr); }},
        {13, L"UpdateFormFile(null)", [](IChannelProxy* p, int s) { CallSlot<void, CFormFileInfo*>(p, s, nullptr); }},
        {14, L"Reserved14()", Unused},
        {15, L"Reserved15()", Unused},
        {16, L"SaveFormFile(\"C:\\form.xml\",null)",
         [](IChannelProxy* p, int s) { CallSlot<void, Text, CFormFileInfo*>(p, s, L"C:\\form.xml", nullptr); }},
        {17, L"GetActivityInfo(1001)", [](IChannelProxy* p, int s) { CallSlot<bool, int, CActivityInfo*>(p, s, 1001, nullptr); }},
        {18, L"Reserved18()", Unused},
        {19, L"Reserved19()", Unused},
        {20, L"QueryHistory(8,\"ctx\",46)",
         [](IChannelProxy* p, int s) {
             // The log line holds just 8, "ctx" and 46. The three output pointers do not appear in
             // it, but they must still be passed so that the stack matches.
             CallSlot<bool, int, Text, int, int*, CList<CUploadHistoryInfo>*, CList<CDownLoadFileInfo>*>(
                 p, s, 8, L"ctx", 46, nullptr, nullptr, nullptr);
         }},
        {21, L"ReportEvent(9,\"ctx\",\"item\",2,47)",
         [](IChannelProxy* p, int s) { CallSlot<void, int, Text, Text, int, int>(p, s, 9, L"ctx", L"item", 2, 47); }},
        {22, L"ReportCompletion(\"7001\",1)", [](IChannelProxy* p, int s) { CallSlot<void, Text, int>(p, s, L"7001", 1); }},
        {23, L"MarkRead(\"1001\",1)", [](IChannelProxy* p, int s) { CallSlot<void, Text, int>(p, s, L"1001", 1); }},
        {24, L"Reserved24()", Unused},
        {25, L"Reserved25()", Unused},
        {26, L"Reserved26()", Unused},
        {27, L"Reserved27()", Unused},
        {28, L"Reserved28()", Unused},
        {29, L"Reserved29()", Unused},
        {30, L"Reserved30()", Unused},
        {31, L"Reserved31()", Unused},
        {32, L"GetAccountInfo()",
         [](IChannelProxy* p, int s) {
             // None of the five output pointers is logged, so this row checks the position and not
             // the arguments.
             CallSlot<bool, CTString*, CTString*, CTString*, CTString*, CTString*>(p, s, nullptr, nullptr, nullptr,
                                                                                   nullptr, nullptr);
         }},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const SlotCase& c = cases[i];
        // Ends the test at the first row out of place: if the row for 3 were left out, index 3
        // would meet slot 4 and stop there.
        ASSERT_EQ(static_cast<int>(i), c.nSlot) << "the table lists every slot in order";
        SCOPED_TRACE(c.nSlot);
        // Empties the log before each call, so the comparison below sees this call alone and also
        // fails if it caused a second one.
        recording.Reset();
        c.call(proxy, c.nSlot);
        EXPECT_EQ(c.strCall, recording.Calls());
    }
}

} // namespace
