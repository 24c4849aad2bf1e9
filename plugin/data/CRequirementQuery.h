#pragma once
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include "data/CRequirement.h"
#include "data/IRequirementQueries.h"

class CActivityInfo;

// Queries on an activity's requirements and their parameter documents. Scans go in list
// order and stop at a null entry, except HasUploadFileCount, which skips it.
class CRequirementQuery : public IRequirementQueries {
public:
    explicit CRequirementQuery(const BaseLib::CList<CRequirement>& requirements)
        : m_requirements(requirements) {}

    bool IsFormRequirement(int id) const override;
    bool IsUploadRequirement(int id) const override;
    BaseLib::CTString GetRequirementParams(int id) const override;
    BaseLib::CTString GetFormName(int id) const override;
    void GetFileNameAndExt(int id, BaseLib::CTString& name, BaseLib::CTString& ext) const override;
    bool HasSeveralForms() const override;
    bool HasSeveralUploads() const override;

    // True when an upload requirement of the record asks for a file count other than 0.
    static bool HasUploadFileCount(const CActivityInfo* record);

private:
    const CRequirement* Find(int id) const;
    bool AnyOptionFileType(const wchar_t* first, const wchar_t* second) const;

    const BaseLib::CList<CRequirement>& m_requirements;
};
