#pragma once
#include "BaseLib/CTString.h"
#include <cstddef>

// One requirement of an activity; m_strParams holds its JSON parameter object.
class CRequirement {
public:
    // Types the plug-in acts on.
    enum : int { kForm = 2, kUpload = 3, kOptions = 100, kOptionsAlt = 101 };

    CRequirement();
    CRequirement(const CRequirement&) = delete;
    CRequirement& operator=(const CRequirement&) = delete;

    int m_nId;
    int m_nType;
    BaseLib::CTString m_strParams;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CRequirement) == 144, "CRequirement layout");
static_assert(offsetof(CRequirement, m_nId) == 0, "CRequirement layout");
static_assert(offsetof(CRequirement, m_nType) == 4, "CRequirement layout");
static_assert(offsetof(CRequirement, m_strParams) == 8, "CRequirement layout");
#pragma GCC diagnostic pop
