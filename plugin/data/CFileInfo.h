#pragma once
#include "BaseLib/CTString.h"
#include <cstddef>

// Base of the file records. The layouts of this family are shared with the channel service,
// which fills and allocates them, so members, sizes and offsets must never change.
class CFileInfo {
public:
    CFileInfo();
    CFileInfo(const CFileInfo&) = delete;
    CFileInfo& operator=(const CFileInfo&) = delete;
    virtual ~CFileInfo();

    int m_nId;
    int m_nFileId;
    int m_nTaskId;
    BaseLib::CTString m_strFileName;
    BaseLib::CTString m_strExt;
    BaseLib::CTString m_strLocalFolder;
    BaseLib::CTString m_strFileKind;
    BaseLib::CTString m_strServerRef;
    int m_nRequirementId;
    int m_nState;

protected:
    // The members every record class copies: id, names, folder, kind, server text,
    // requirement and state (not m_nFileId, not m_nTaskId).
    void CopyCommonFrom(const CFileInfo& source);
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CFileInfo) == 704, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_nId) == 4, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_nFileId) == 8, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_nTaskId) == 12, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_strFileName) == 16, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_strExt) == 152, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_strLocalFolder) == 288, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_strFileKind) == 424, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_strServerRef) == 560, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_nRequirementId) == 696, "CFileInfo layout");
static_assert(offsetof(CFileInfo, m_nState) == 700, "CFileInfo layout");
#pragma GCC diagnostic pop
