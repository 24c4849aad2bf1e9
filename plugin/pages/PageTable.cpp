#include "pages/PageTable.h"
#include "data/CActivityInfo.h"
#include "data/CRequirementQuery.h"
#include "pages/DownloadForTax.h"
#include "pages/FeedBackForTax.h"
#include "pages/FormDetailLogic.h"
#include "pages/UploadForTax.h"

namespace {

bool HasDownloads(CActivityInfo& activity) { return !activity.m_lstDownload.IsEmpty(); }
bool HasUploads(CActivityInfo& activity)
{
    return !activity.m_lstUpload.IsEmpty() || CRequirementQuery::HasUploadFileCount(&activity);
}
bool HasForms(CActivityInfo& activity) { return !activity.m_lstForm.IsEmpty(); }
bool HasFeedBack(CActivityInfo& activity) { return !activity.m_lstFeedBack.IsEmpty(); }

// One line per requirement page, in tab order. A page that cannot be made shows no tab and
// takes no part in the activity's completion.
const PageKind kPageKinds[] = {
    {L"taxpatch_f", &HasDownloads, &DownloadForTax::Create, true},
    {L"needup_f", &HasUploads, &UploadForTax::Create, true},
    {L"fillform_f", &HasForms, &FormDetailLogic::Create, true},
    {L"feedback_f", &HasFeedBack, &FeedBackForTax::Create, false},
};

} // namespace

const PageKind* GetPageKinds(std::size_t& nCount)
{
    nCount = sizeof(kPageKinds) / sizeof(kPageKinds[0]);
    return kPageKinds;
}
