/*
 * Reduces the states of the pages to one result: all done or nothing when the pages agree, partly
 * otherwise.
 */
#include "window/CompletionReport.h"
#include "reader/IChannelProxy.h"
#include <algorithm>

CompletionReport CombineCompletion(const std::vector<int>& states)
{
    auto all = [&](int wanted) {
        return std::all_of(states.begin(), states.end(),
                           [&](int state) { return state == wanted || state == kCompletionAbsent; });
    };
    // Tested first because an empty or all-absent list passes both tests; {2, -1, 0} passes
    // neither and is partly done.
    if (all(kCompletionAllDone)) return {kCompletionAllDone, kCompletionCodeAllDone, true};
    if (all(kCompletionNothing)) return {kCompletionNothing, kCompletionCodeNothing, false};
    return {kCompletionPartly, kCompletionCodePartly, false};
}

CompletionReport CombineCompletion(int download, int upload, int form)
{
    return CombineCompletion({download, upload, form});
}
