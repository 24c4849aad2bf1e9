#include "PluginFixture.h"
#include <gtest/gtest.h>

namespace {

// With DWARF unwinding and a static libgcc in every module, an exception cannot leave the
// module that threw it: the plug-in's catch never sees an exception thrown by the channel
// and the process ends. This records that limit; the plug-in cannot guard against it.
TEST(ChannelExceptionDeathTest, ExceptionFromTheChannelEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto showWithThrowingChannel = [] {
        std::wstring folder = FixtureFolder(L"recording");
        Handles::unique_hmodule plugin(::LoadLibraryExW((folder + L"\\Quillbox.dll").c_str(), nullptr,
                                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
        auto getReader = reinterpret_cast<GetReaderFn>(reinterpret_cast<void*>(::GetProcAddress(plugin.Get(), "GetReader")));
        RecordingControl recording;
        if (!getReader || !recording.Load(folder)) return;
        recording.Reset();
        recording.SetThrow(L"GetActivityInfo");
        getReader()->ShowActivity(L"host", 0, L"1001");
    };
    EXPECT_DEATH(showWithThrowingChannel(), "recording channel asked to throw");
}

} // namespace
