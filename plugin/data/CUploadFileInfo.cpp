/*
 * Starts an upload record with kind "0" and copies whole records, base part first.
 */
#include "data/CUploadFileInfo.h"

CUploadFileInfo::CUploadFileInfo() : m_nRefillAge(0)
{
    m_strFileKind = L"0";
}

CUploadFileInfo::~CUploadFileInfo() = default;

void CUploadFileInfo::CopyFrom(const CUploadFileInfo* source)
{
    if (!source || source == this) return;
    CopyCommonFrom(*source);
    // CopyCommonFrom does not touch these two; without them the target would keep its old ids.
    m_nFileId = source->m_nFileId;
    m_nTaskId = source->m_nTaskId;
    m_strUploadInfo = source->m_strUploadInfo;
    m_strDisplayName = source->m_strDisplayName;
    m_strFileTypes = source->m_strFileTypes;
    m_nRefillAge = source->m_nRefillAge;
}
