#pragma once
#include "reader/ChannelRef.h"
#include "reader/IChannelProxy.h"

// While it lives, the state reports of this process go to the channel service as one batch,
// written in one durable write when it ends, where the service offers the optional batch
// exports of IChannelProxy.h; with any other service it does nothing and every report is
// written on its own. For the UI thread's loops that report many rows at once.
class ChannelReportBatch {
public:
    ChannelReportBatch();
    ~ChannelReportBatch();
    ChannelReportBatch(const ChannelReportBatch&) = delete;
    ChannelReportBatch& operator=(const ChannelReportBatch&) = delete;

private:
    ChannelRef m_channel;
    CloseReportBatchFn m_pClose = nullptr;
};
