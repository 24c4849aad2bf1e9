/*
 * Starts a form record with kind "1" and copies whole records, base part first.
 */
#include "data/CFormFileInfo.h"

CFormFileInfo::CFormFileInfo() : m_nRefillAge(0)
{
    m_strFileKind = L"1";
}

CFormFileInfo::~CFormFileInfo() = default;

void CFormFileInfo::CopyFrom(const CFormFileInfo* source)
{
    if (!source || source == this) return;
    CopyCommonFrom(*source);
    // CopyCommonFrom leaves these two ids out, so a full copy has to take them here.
    m_nFileId = source->m_nFileId;
    m_nTaskId = source->m_nTaskId;
    m_strFormFolder = source->m_strFormFolder;
    m_strDisplayName = source->m_strDisplayName;
    m_strReportInfo = source->m_strReportInfo;
    m_nRefillAge = source->m_nRefillAge;
    m_strSpare = source->m_strSpare;
}
