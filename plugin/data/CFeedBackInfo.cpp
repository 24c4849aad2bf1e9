/*
 * Zeroes the two integers of a new feedback group.
 */
#include "data/CFeedBackInfo.h"

CFeedBackInfo::CFeedBackInfo() : m_nSpare1(0), m_nSpare2(0) {}
