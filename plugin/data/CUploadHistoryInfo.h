/*
 * Describes one stored upload or report as two ids and three texts, with copying disabled and the
 * layout checked at compile time.
 */
#pragma once
#include "BaseLib/CTString.h"
#include <cstddef>

// One stored upload or form report, as QueryHistory returns it.
class CUploadHistoryInfo {
public:
    CUploadHistoryInfo();
    CUploadHistoryInfo(const CUploadHistoryInfo&) = delete;
    CUploadHistoryInfo& operator=(const CUploadHistoryInfo&) = delete;

    int m_nFileId;
    int m_nRequirementId;
    BaseLib::CTString m_strServerRef;
    BaseLib::CTString m_strFileName;
    BaseLib::CTString m_strInfo;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Two 4-byte ids and three 136-byte texts: 8 + 408 = 416.
static_assert(sizeof(CUploadHistoryInfo) == 416, "CUploadHistoryInfo layout");
// Offset 0 holds because the class has no virtual method; a virtual destructor, as in CFileInfo,
// would put a hidden pointer first and move the members.
static_assert(offsetof(CUploadHistoryInfo, m_nFileId) == 0, "CUploadHistoryInfo layout");
static_assert(offsetof(CUploadHistoryInfo, m_nRequirementId) == 4, "CUploadHistoryInfo layout");
static_assert(offsetof(CUploadHistoryInfo, m_strServerRef) == 8, "CUploadHistoryInfo layout");
static_assert(offsetof(CUploadHistoryInfo, m_strFileName) == 144, "CUploadHistoryInfo layout");
static_assert(offsetof(CUploadHistoryInfo, m_strInfo) == 280, "CUploadHistoryInfo layout");
#pragma GCC diagnostic pop
