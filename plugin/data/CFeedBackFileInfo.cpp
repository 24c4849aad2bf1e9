/*
 * Sets up and copies feedback records; the copy takes the shared members through CopyCommonFrom,
 * then adds the download text and this class's own members.
 */
#include "data/CFeedBackFileInfo.h"

CFeedBackFileInfo::CFeedBackFileInfo() : m_nSpare(0)
{
    m_strFileKind = L"0";
}

CFeedBackFileInfo::~CFeedBackFileInfo() = default;

void CFeedBackFileInfo::CopyFrom(const CFeedBackFileInfo* source)
{
    if (!source || source == this) return;
    CopyCommonFrom(*source);
    m_strDownloadInfo = source->m_strDownloadInfo;
    m_nSpare = source->m_nSpare;
    m_strFeedBackText = source->m_strFeedBackText;
}
