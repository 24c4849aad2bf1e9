#include "reader/ChannelReportBatch.h"
#include "BaseLib/CLog.h"
#include "reader/LogLines.h"

ChannelReportBatch::ChannelReportBatch() : m_channel(ChannelRef::Load())
{
    if (!m_channel.IsLoaded()) return;
    HMODULE hModule = m_channel.GetModule();
    // Looked up with GetProcAddress directly: an absent export is today's service, not an
    // error worth keeping in the loader.
    auto pOpen = reinterpret_cast<OpenReportBatchFn>(
        reinterpret_cast<void*>(::GetProcAddress(hModule, kOpenReportBatchExport)));
    auto pClose = reinterpret_cast<CloseReportBatchFn>(
        reinterpret_cast<void*>(::GetProcAddress(hModule, kCloseReportBatchExport)));
    // Both or neither: a batch that can be opened but never closed would hold every report.
    if (pOpen == nullptr || pClose == nullptr) return;
    pOpen();
    m_pClose = pClose;
}

ChannelReportBatch::~ChannelReportBatch()
{
    if (m_pClose != nullptr && !m_pClose()) {
        CLog::Instance()->LogEx(CLog::kLevel, L"ChannelReportBatch", __LINE__, L"%s",
                                L"the channel service could not write the batch's reports");
    }
}
