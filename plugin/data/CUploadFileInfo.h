/*
 * Adds three texts and one number for an upload to the common file record, and checks the layout
 * at compile time.
 */
#pragma once
#include "data/CFileInfo.h"

// A file the enterprise must upload.
class CUploadFileInfo : public CFileInfo {
public:
    CUploadFileInfo();
    ~CUploadFileInfo() override;

    // Copies every member; nothing happens for a null source.
    void CopyFrom(const CUploadFileInfo* source);

    BaseLib::CTString m_strUploadInfo;
    BaseLib::CTString m_strDisplayName;
    BaseLib::CTString m_strFileTypes;
    int m_nRefillAge;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The same 1116 bytes as a download record, but here the int comes last, at 1112, and there it
// comes first, at 704, so the two are not interchangeable.
static_assert(sizeof(CUploadFileInfo) == 1116, "CUploadFileInfo layout");
static_assert(offsetof(CUploadFileInfo, m_strUploadInfo) == 704, "CUploadFileInfo layout");
static_assert(offsetof(CUploadFileInfo, m_strDisplayName) == 840, "CUploadFileInfo layout");
static_assert(offsetof(CUploadFileInfo, m_strFileTypes) == 976, "CUploadFileInfo layout");
static_assert(offsetof(CUploadFileInfo, m_nRefillAge) == 1112, "CUploadFileInfo layout");
#pragma GCC diagnostic pop
