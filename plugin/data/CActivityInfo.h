/*
 * Defines a record whose memory layout is fixed: five lists, two numbers, a run of inline strings,
 * then trailing numbers and flags. The service writes straight into these members, so order, types
 * and sizes must stay as they are, including members that look spare. The assertions at the end
 * stop the build when an offset moves.
 */
#pragma once
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include "data/CDownLoadFileInfo.h"
#include "data/CFeedBackInfo.h"
#include "data/CFormFileInfo.h"
#include "data/CRequirement.h"
#include "data/CUploadFileInfo.h"
#include <cstddef>

// One business activity, filled in place by the channel service's GetActivityInfo.
// The layout is a binary contract with the service.
class CActivityInfo {
public:
    // Numbers start at 0 and m_bRead at false, but m_bValid starts true, so a record nobody has
    // filled already counts as valid.
    CActivityInfo();
    CActivityInfo(const CActivityInfo&) = delete;
    CActivityInfo& operator=(const CActivityInfo&) = delete;
    ~CActivityInfo();

    // Each list takes 24 bytes, so the five end at 120, where m_nTaskId begins.
    BaseLib::CList<CDownLoadFileInfo> m_lstDownload;
    BaseLib::CList<CUploadFileInfo> m_lstUpload;
    BaseLib::CList<CFormFileInfo> m_lstForm;
    BaseLib::CList<CRequirement> m_lstRequirement;
    BaseLib::CList<CFeedBackInfo> m_lstFeedBack;
    int m_nTaskId;
    int m_nContextId;
    // Each string takes 136 bytes inside the record. Eleven of them from 128 end at 1624, where
    // m_nSpare begins.
    BaseLib::CTString m_strTitle;
    BaseLib::CTString m_strSpare1;
    BaseLib::CTString m_strSpare2;
    BaseLib::CTString m_strSpare3;
    BaseLib::CTString m_strSpare4;
    BaseLib::CTString m_strSpare5;
    BaseLib::CTString m_strStartDate;
    BaseLib::CTString m_strEndDate;
    BaseLib::CTString m_strSpare6;
    BaseLib::CTString m_strContextText;
    BaseLib::CTString m_strSpare7;
    int m_nSpare;
    BaseLib::CTString m_strContent;
    int m_nContextCode;
    // The two flags fill 1768 and 1769; two padding bytes follow, so that m_nCompletion starts at
    // 1772.
    bool m_bValid;
    bool m_bRead;
    int m_nCompletion;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(bool) == 1, "CActivityInfo flags are single bytes");
// The total catches growth of the last member, which no offset check would show: 1772 plus 4 gives
// 1776.
static_assert(sizeof(CActivityInfo) == 1776, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_lstDownload) == 0, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_lstUpload) == 24, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_lstForm) == 48, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_lstRequirement) == 72, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_lstFeedBack) == 96, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_nTaskId) == 120, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_nContextId) == 124, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strTitle) == 128, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare1) == 264, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare2) == 400, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare3) == 536, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare4) == 672, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare5) == 808, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strStartDate) == 944, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strEndDate) == 1080, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare6) == 1216, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strContextText) == 1352, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strSpare7) == 1488, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_nSpare) == 1624, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_strContent) == 1628, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_nContextCode) == 1764, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_bValid) == 1768, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_bRead) == 1769, "CActivityInfo layout");
static_assert(offsetof(CActivityInfo, m_nCompletion) == 1772, "CActivityInfo layout");
#pragma GCC diagnostic pop
