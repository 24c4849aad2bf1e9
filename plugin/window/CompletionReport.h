#pragma once
#include <vector>

// How far a page, or the whole activity, is done.
enum CompletionState : int {
    kCompletionNothing = 0,
    kCompletionPartly = 1,
    kCompletionAllDone = 2,
    // A page the activity does not have. It takes no part, so an activity with only a form
    // page and nothing filled is reported as nothing done rather than partly done.
    kCompletionAbsent = -1,
};

// What the activity window reports for the completion states of the pages that take part.
struct CompletionReport {
    int nCompletion; // the activity's combined CompletionState
    int nCode;       // the CompletionCode sent with ReportCompletion
    bool bDoneEvent; // whether kEventActivityDone follows
};

// Absent pages are left out; an activity with no page that takes part is all done.
CompletionReport CombineCompletion(const std::vector<int>& states);
CompletionReport CombineCompletion(int download, int upload, int form);
