#pragma once

// What the activity window reports for the completion states (0 nothing done, 1 partly,
// 2 all done) of its download, upload and form pages.
struct CompletionReport {
    int nCompletion; // the activity's combined state
    int nCode;       // the code sent with ReportCompletion
    bool bDoneEvent; // whether event 3 (activity done) follows
};

CompletionReport CombineCompletion(int download, int upload, int form);
