/*
 * Starts a download record with id 0 and kind "0", and copies records member by member; a null
 * source or itself changes nothing.
 */
#include "data/CDownLoadFileInfo.h"

CDownLoadFileInfo::CDownLoadFileInfo() : m_nDownloadId(0)
{
    m_strFileKind = L"0";
}

CDownLoadFileInfo::~CDownLoadFileInfo() = default;

void CDownLoadFileInfo::CopyFrom(const CDownLoadFileInfo* source)
{
    if (!source || source == this) return;
    CopyCommonFrom(*source);
    m_nTaskId = source->m_nTaskId;
    m_nDownloadId = source->m_nDownloadId;
    m_strDownloadInfo = source->m_strDownloadInfo;
    m_strDisplayName = source->m_strDisplayName;
}
