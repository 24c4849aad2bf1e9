/*
 * Extends the common file record with a download id and three texts, and pins the resulting layout
 * at compile time so that it keeps matching what the channel service fills in.
 */
#pragma once
#include "data/CFileInfo.h"

// A tax-patch file to download.
class CDownLoadFileInfo : public CFileInfo {
public:
    CDownLoadFileInfo();
    ~CDownLoadFileInfo() override;

    // Keeps this record's m_nFileId and m_strSpare; nothing happens for a null source.
    void CopyFrom(const CDownLoadFileInfo* source);

    int m_nDownloadId;
    BaseLib::CTString m_strDisplayName;
    BaseLib::CTString m_strDownloadInfo;
    BaseLib::CTString m_strSpare;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The base's 704 bytes, a 4-byte id and three 136-byte texts make 1116.
static_assert(sizeof(CDownLoadFileInfo) == 1116, "CDownLoadFileInfo layout");
static_assert(offsetof(CDownLoadFileInfo, m_nDownloadId) == 704, "CDownLoadFileInfo layout");
static_assert(offsetof(CDownLoadFileInfo, m_strDisplayName) == 708, "CDownLoadFileInfo layout");
static_assert(offsetof(CDownLoadFileInfo, m_strDownloadInfo) == 844, "CDownLoadFileInfo layout");
static_assert(offsetof(CDownLoadFileInfo, m_strSpare) == 980, "CDownLoadFileInfo layout");
#pragma GCC diagnostic pop
