#pragma once
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include "data/CFeedBackFileInfo.h"
#include <cstddef>

// One feedback group. The plug-in reads only m_lstFile; the other members are the channel
// service's. Member order makes destruction free the texts last-first, then the files.
class CFeedBackInfo {
public:
    CFeedBackInfo();
    CFeedBackInfo(const CFeedBackInfo&) = delete;
    CFeedBackInfo& operator=(const CFeedBackInfo&) = delete;

    BaseLib::CList<CFeedBackFileInfo> m_lstFile;
    int m_nSpare1;
    int m_nSpare2;
    BaseLib::CTString m_strSpare1;
    BaseLib::CTString m_strSpare2;
    BaseLib::CTString m_strSpare3;
    BaseLib::CTString m_strSpare4;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CFeedBackInfo) == 576, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_lstFile) == 0, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_nSpare1) == 24, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_nSpare2) == 28, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_strSpare1) == 32, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_strSpare2) == 168, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_strSpare3) == 304, "CFeedBackInfo layout");
static_assert(offsetof(CFeedBackInfo, m_strSpare4) == 440, "CFeedBackInfo layout");
#pragma GCC diagnostic pop
