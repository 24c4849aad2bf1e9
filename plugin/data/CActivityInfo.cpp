#include "data/CActivityInfo.h"

CActivityInfo::CActivityInfo()
    : m_nTaskId(0), m_nContextId(0), m_nSpare(0), m_nContextCode(0),
      m_bValid(true), m_bRead(false), m_nCompletion(0)
{
}

// Elements go first, in member order, while every text of the record still exists; the
// members are then destroyed in reverse order (texts, then the emptied lists).
CActivityInfo::~CActivityInfo()
{
    m_lstDownload.Empty();
    m_lstUpload.Empty();
    m_lstForm.Empty();
    m_lstRequirement.Empty();
    m_lstFeedBack.Empty();
}
