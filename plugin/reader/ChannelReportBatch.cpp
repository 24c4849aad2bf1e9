#include "reader/ChannelReportBatch.h"
#include "BaseLib/CLog.h"
#include "reader/DLL.h"
#include "reader/LogLines.h"
#include "reader/ModuleFolder.h"

ChannelReportBatch::ChannelReportBatch() : m_pChannelDll(LoadChannelLibrary())
{
    if (!m_pChannelDll->IsLoaded()) return;
    HMODULE hModule = m_pChannelDll->GetHandle();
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
        CLog::Instance()->LogEx(kPluginLogLevel, L"ChannelReportBatch", __LINE__, L"%s",
                                L"the channel service could not write the batch's reports");
    }
}
