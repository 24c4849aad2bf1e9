/*
 * Zeroes the numbers of a new file record and holds the copy step on which the derived records'
 * CopyFrom methods build.
 */
#include "data/CFileInfo.h"

CFileInfo::CFileInfo()
    : m_nId(0), m_nFileId(0), m_nTaskId(0), m_nRequirementId(0), m_nState(0)
{
}

CFileInfo::~CFileInfo() = default;

// A derived class that also wants the file and task ids copies them itself.
void CFileInfo::CopyCommonFrom(const CFileInfo& source)
{
    m_nId = source.m_nId;
    m_strFileName = source.m_strFileName;
    m_strExt = source.m_strExt;
    m_strLocalFolder = source.m_strLocalFolder;
    m_strFileKind = source.m_strFileKind;
    m_strServerRef = source.m_strServerRef;
    m_nRequirementId = source.m_nRequirementId;
    m_nState = source.m_nState;
}
