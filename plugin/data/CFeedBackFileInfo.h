#pragma once
#include "data/CDownLoadFileInfo.h"

// A file the tax service returned as feedback.
class CFeedBackFileInfo : public CDownLoadFileInfo {
public:
    CFeedBackFileInfo();
    ~CFeedBackFileInfo() override;

    // Keeps this record's m_nFileId, m_nTaskId, m_nDownloadId, m_strDisplayName and
    // m_strSpare; nothing happens for a null source.
    void CopyFrom(const CFeedBackFileInfo* source);

    int m_nSpare;
    BaseLib::CTString m_strFeedBackText;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CFeedBackFileInfo) == 1256, "CFeedBackFileInfo layout");
static_assert(offsetof(CFeedBackFileInfo, m_nSpare) == 1116, "CFeedBackFileInfo layout");
static_assert(offsetof(CFeedBackFileInfo, m_strFeedBackText) == 1120, "CFeedBackFileInfo layout");
#pragma GCC diagnostic pop
