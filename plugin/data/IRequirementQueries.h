#pragma once
#include "BaseLib/CTString.h"

// Questions about an activity's requirements and their parameter documents. The reader and
// the activity window ask them of the reader's own record (CRequirementQuery answers them);
// a test may answer them itself.
class IRequirementQueries {
public:
    virtual bool IsFormRequirement(int requirementId) const = 0;
    virtual bool IsUploadRequirement(int requirementId) const = 0;
    virtual BaseLib::CTString GetRequirementParams(int requirementId) const = 0;
    virtual BaseLib::CTString GetFormName(int requirementId) const = 0;
    virtual void GetFileNameAndExt(int requirementId, BaseLib::CTString& name, BaseLib::CTString& ext) const = 0;
    virtual bool HasSeveralForms() const = 0;
    virtual bool HasSeveralUploads() const = 0;

protected:
    ~IRequirementQueries() = default;
};
