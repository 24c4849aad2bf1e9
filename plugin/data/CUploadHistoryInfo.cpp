/*
 * Zeroes both ids of a new history entry.
 */
#include "data/CUploadHistoryInfo.h"

CUploadHistoryInfo::CUploadHistoryInfo() : m_nFileId(0), m_nRequirementId(0) {}
