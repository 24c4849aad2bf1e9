#include "PluginFixture.h"
#include "reader/PluginLibrary.h"
#include <gtest/gtest.h>

namespace {

// Every module shares one unwinder (libgcc is a shared library), so an exception that the
// channel library throws reaches the plug-in's boundary, which turns it into a failure.
// With a static libgcc per module the same throw used to end the process.
TEST(ChannelException, ExceptionFromTheChannelIsAFailedShowActivity)
{
    std::wstring folder = FixtureFolder(L"recording");
    const PluginLibrary plugin = PluginLibrary::InFolder(folder);
    ASSERT_TRUE(plugin.IsLoaded());
    auto getReader = plugin.GetReaderEntry();
    ASSERT_NE(getReader, nullptr);
    RecordingControl recording;
    ASSERT_TRUE(recording.Load(folder));
    recording.Reset();
    recording.SetThrow(L"GetActivityInfo");

    IReader* reader = getReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(reader->Release(), 0);
}

} // namespace
