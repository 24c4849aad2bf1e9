#include "pages/UploadRequirements.h"
#include "data/CParamsDocument.h"
#include <climits>
#include <cstdlib>

namespace {

constexpr int kFreeUpload = CRequirement::kUpload;
constexpr int kReUploadSwitch = CRequirement::kOptions;
constexpr int kBatchSwitch = CRequirement::kOptionsAlt;

// A description is a sentence or two for a field of one or two lines; a longer one is cut
// there, so a hostile document cannot stall the page's edit with megabytes of text.
constexpr int kMaxDescLength = 2000;

} // namespace

UploadRequirements::UploadRequirements(const BaseLib::CList<CRequirement>& requirements)
{
    for (int i = 0; i < requirements.GetSize(); ++i) {
        const CRequirement* pRequirement = requirements.GetAt(i);
        if (pRequirement == nullptr) continue;
        Apply(pRequirement->m_nType, pRequirement->m_strParams);
        if (pRequirement->m_nType == kFreeUpload) m_nFreeRequirementId = pRequirement->m_nId;
    }
}

int UploadRequirements::ParseFileCount(const BaseLib::CTString& text)
{
    // _wcstoi64 follows atol's rules (blanks, a sign, digits) and saturates instead of
    // wrapping, so "99999999999" stays a large count.
    const __int64 nCount = _wcstoi64(text, nullptr, 10);
    if (nCount < 0) return 0;
    return nCount > INT_MAX ? INT_MAX : static_cast<int>(nCount);
}

bool UploadRequirements::IsSwitchOnAsZero(const BaseLib::CTString& fileType)
{
    return fileType == L"0" || fileType == L"01";
}

void UploadRequirements::Apply(int nType, LPCTSTR pstrParams)
{
    CParamsDocument document;
    if (!document.Parse(pstrParams)) return;
    switch (nType) {
    case kFreeUpload:
        m_nMaxFiles = ParseFileCount(document.GetText("fileCount"));
        m_strFreeDesc = document.GetText("desc");
        if (m_strFreeDesc.GetLength() > kMaxDescLength) {
            m_strFreeDesc = m_strFreeDesc.Left(kMaxDescLength);
            m_strFreeDesc += L"…";
        }
        m_strFreeExt = document.GetText("ext");
        break;
    case kReUploadSwitch:
        if (IsSwitchOnAsZero(document.GetText("fileType"))) m_bReUpload = true;
        break;
    case kBatchSwitch:
        if (IsSwitchOnAsZero(document.GetText("fileType"))) m_bUploadEach = false;
        break;
    default:
        break;
    }
}
