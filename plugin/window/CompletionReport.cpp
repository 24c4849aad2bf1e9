#include "window/CompletionReport.h"

CompletionReport CombineCompletion(int download, int upload, int form)
{
    if (download == 2 && upload == 2 && form == 2) return {2, 1, true};
    if (download == 0 && upload == 0 && form == 0) return {0, 0, false};
    return {1, 2, false};
}
