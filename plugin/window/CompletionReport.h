#pragma once
#include <vector>

// How far a page, or the whole activity, is done.
enum CompletionState : int {
    kCompletionNothing = 0,
    kCompletionPartly = 1,
    kCompletionAllDone = 2,
};

// What the activity window reports for the completion states of the pages that take part.
struct CompletionReport {
    int nCompletion; // the activity's combined CompletionState
    int nCode;       // the CompletionCode sent with ReportCompletion
    bool bDoneEvent; // whether kEventActivityDone follows
};

// A missing page counts as kCompletionAllDone.
CompletionReport CombineCompletion(const std::vector<int>& states);
CompletionReport CombineCompletion(int download, int upload, int form);
