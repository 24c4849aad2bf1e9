#pragma once
#include "BaseLib/CTString.h"

// The requirement queries the activity window asks of its reader while it merges the
// stored history into its record. The reader answers them from its own record.
class IRequirementQueries {
public:
    virtual bool HasSeveralForms() = 0;
    virtual bool HasSeveralUploads() = 0;
    virtual bool IsFormRequirement(int requirementId) = 0;
    virtual bool IsUploadRequirement(int requirementId) = 0;
    virtual BaseLib::CTString GetFormName(int requirementId) = 0;
    virtual void GetFileNameAndExt(int requirementId, BaseLib::CTString& name,
                                   BaseLib::CTString& ext) = 0;

protected:
    ~IRequirementQueries() = default;
};
