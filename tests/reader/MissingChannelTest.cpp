/*
 * Runs one scenario against two fixture folders, loading the plug-in from each in turn. The log
 * goes to a temporary file for the length of a test, and the test reads that file back to count
 * the messages that creating readers and calling ShowActivity leave there.
 */
#include "BaseLib/CLog.h"
#include "PluginFixture.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class MissingChannelTest : public PluginFixture, public ::testing::WithParamInterface<const wchar_t*> {
protected:
    void SetUp() override
    {
        m_strOldLog = CLog::Instance()->GetFilePath().GetData();
        m_strLog = TempFilePath(L"quill-reader");
        // Redirected before Load, so that anything logged from loading onwards lands in the file
        // the test counts.
        CLog::Instance()->SetFilePath(m_strLog.c_str());
        Load(GetParam());
    }
    void TearDown() override
    {
        // The plug-in goes first, while the log still points at the temporary file; only then is
        // the old path restored and the file deleted.
        PluginFixture::TearDown();
        CLog::Instance()->SetFilePath(m_strOldLog.c_str());
        ::DeleteFileW(m_strLog.c_str());
    }
    int ChannelMissingLines() const
    {
        std::string log = ReadWholeFile(m_strLog);
        return CountOccurrences(log, "\xE6\x9C\xAA\xE8\x8E\xB7\xE5\x8F\x96\xE5\x88\xB0\xE6\xB8\xA0\xE9\x81\x93"
                                     "\xE5\xAE\xA2\xE6\x88\xB7\xE7\xAB\xAF\xE6\x8E\xA5\xE5\x8F\xA3"); // 未获取到渠道客户端接口
    }

    std::wstring m_strOldLog;
    std::wstring m_strLog;
};

TEST_P(MissingChannelTest, LogsOnceAtConstructionAndShowsNothing)
{
    {
        ReaderRef reader(NewReader());
        ASSERT_NE(nullptr, reader.Get());
        // A repeated and a new identifier: neither may add a line.
        for (const wchar_t* id : {L"1001", L"1001", L"42"}) EXPECT_FALSE(reader->ShowActivity(L"host", 0, id));
        EXPECT_EQ(1, ChannelMissingLines());
        EXPECT_NE(std::string::npos, ReadWholeFile(m_strLog).find("CQuillbox::CQuillbox"));
    }
    // Releasing the reader logged nothing more. The second reader then brings the count to 2, so
    // the message comes once per reader, not once per process.
    EXPECT_EQ(1, ChannelMissingLines());
    ReaderRef another(NewReader());
    EXPECT_FALSE(another->ShowActivity(L"host", 0, L"1001"));
    EXPECT_EQ(2, ChannelMissingLines());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MissingChannelTest, ::testing::Values(L"nochannel", L"noexport"));

} // namespace
