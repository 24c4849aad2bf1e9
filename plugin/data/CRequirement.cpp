/*
 * Starts a requirement with type 0, which matches none of the enum's types.
 */
#include "data/CRequirement.h"

CRequirement::CRequirement() : m_nId(0), m_nType(0) {}
