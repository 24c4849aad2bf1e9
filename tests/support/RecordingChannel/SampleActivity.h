#pragma once
// The activity the recording channel's suites open: one task in one context, valid from the
// start of 2015. A suite gives it its own title, text and end date.
#include "data/CActivityInfo.h"

inline void FillSampleActivity(CActivityInfo& activity)
{
    activity.m_nTaskId = 7001;
    activity.m_nContextId = 501;
    activity.m_strContextText = L"ctx";
    activity.m_nContextCode = 3101;
    activity.m_strStartDate = L"2015-01-01";
}
