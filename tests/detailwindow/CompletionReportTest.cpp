#include <gtest/gtest.h>
#include "window/CompletionReport.h"

TEST(CompletionReport, OnlyFinishedPagesMakeTheActivityDone)
{
    constexpr int absent = kCompletionAbsent;
    const struct {
        int download, upload, form;
        int completion, code;
        bool doneEvent;
    } cases[] = {
        {2, 2, 2, 2, 1, true},
        {absent, absent, 2, 2, 1, true},
        {absent, absent, absent, 2, 1, true},
        {absent, absent, 0, 0, 0, false}, // only unfilled forms: nothing done, not partly
        {0, absent, 2, 1, 2, false},
        {absent, 1, absent, 1, 2, false},
        {0, 0, 0, 0, 0, false},
        {2, 0, 2, 1, 2, false},
        {0, 0, 2, 1, 2, false},
        {1, 1, 1, 1, 2, false},
        {0, 1, 0, 1, 2, false},
        {2, 2, 1, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.download << c.upload << c.form);
        CompletionReport report = CombineCompletion(c.download, c.upload, c.form);
        EXPECT_EQ(report.nCompletion, c.completion);
        EXPECT_EQ(report.nCode, c.code);
        EXPECT_EQ(report.bDoneEvent, c.doneEvent);
    }
}
