/*
 * Adds a form's folder, texts and one number to the common file record, with the layout fixed at
 * compile time.
 */
#pragma once
#include "data/CFileInfo.h"

// A form to fill in and report.
class CFormFileInfo : public CFileInfo {
public:
    CFormFileInfo();
    ~CFormFileInfo() override;

    // Copies every member; nothing happens for a null source.
    void CopyFrom(const CFormFileInfo* source);

    BaseLib::CTString m_strFormFolder;
    BaseLib::CTString m_strDisplayName;
    BaseLib::CTString m_strReportInfo;
    int m_nRefillAge;
    // Copied with the rest, unlike the m_strSpare of a download record, which the target keeps.
    BaseLib::CTString m_strSpare;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CFormFileInfo) == 1252, "CFormFileInfo layout");
static_assert(offsetof(CFormFileInfo, m_strFormFolder) == 704, "CFormFileInfo layout");
static_assert(offsetof(CFormFileInfo, m_strDisplayName) == 840, "CFormFileInfo layout");
static_assert(offsetof(CFormFileInfo, m_strReportInfo) == 976, "CFormFileInfo layout");
// 704 plus three 136-byte texts gives 1112; the last text follows the int directly at 1116.
static_assert(offsetof(CFormFileInfo, m_nRefillAge) == 1112, "CFormFileInfo layout");
static_assert(offsetof(CFormFileInfo, m_strSpare) == 1116, "CFormFileInfo layout");
#pragma GCC diagnostic pop
