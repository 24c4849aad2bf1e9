#pragma once
// What the upload page reads from its activity's requirement documents: the free-upload area
// (its requirement, how many files, their description and extension) and the two switches.
// Requirements are read in list order; a later free-upload requirement replaces an earlier
// one, and a document that does not parse changes nothing but the free requirement's id.
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include "data/CRequirement.h"
#include <windows.h>

class UploadRequirements {
public:
    UploadRequirements() = default;
    explicit UploadRequirements(const BaseLib::CList<CRequirement>& requirements);

    int GetFreeRequirementId() const { return m_nFreeRequirementId; }
    // -1: there is no free-upload area.
    int GetMaxFiles() const { return m_nMaxFiles; }
    const BaseLib::CTString& GetFreeDesc() const { return m_strFreeDesc; }
    const BaseLib::CTString& GetFreeExt() const { return m_strFreeExt; }
    // A type 100 requirement switched on: the required files may be uploaded again.
    bool IsReUpload() const { return m_bReUpload; }
    // No type 101 requirement switched on: each required row has its own upload button.
    bool IsUploadEach() const { return m_bUploadEach; }

    // The file count a free-upload text asks for: atol rules, a negative count taken as 0
    // and one beyond the range of int as the largest int.
    static int ParseFileCount(const BaseLib::CTString& text);
    // "0" and "01" switch an upload requirement on; "1" does not (only the form page takes it).
    static bool IsSwitchOnAsZero(const BaseLib::CTString& fileType);

private:
    void Apply(int nType, LPCTSTR pstrParams);

    int m_nFreeRequirementId = -1;
    int m_nMaxFiles = -1;
    BaseLib::CTString m_strFreeDesc;
    BaseLib::CTString m_strFreeExt;
    bool m_bReUpload = false;
    bool m_bUploadEach = true;
};
