#include "pages/PageFactory.h"

// FIXME: the four page classes are not written yet. Each page's work replaces its
// Create function here (and the AsControl, GetCompletionState and NotifyClosing bodies of
// that page, which are unreachable while Create gives null).

namespace PageFactory {

DownloadForTax* CreateDownloadPage(DetailWindow*, CActivityInfo*) { return nullptr; }
UploadForTax* CreateUploadPage(DetailWindow*, CActivityInfo*) { return nullptr; }
FormDetailLogic* CreateFormPage(DetailWindow*, CActivityInfo*) { return nullptr; }
FeedBackForTax* CreateFeedBackPage(DetailWindow*, CActivityInfo*) { return nullptr; }

DuiLib::CControlUI* AsControl(DownloadForTax*) { return nullptr; }
DuiLib::CControlUI* AsControl(UploadForTax*) { return nullptr; }
DuiLib::CControlUI* AsControl(FormDetailLogic*) { return nullptr; }
DuiLib::CControlUI* AsControl(FeedBackForTax*) { return nullptr; }

int GetCompletionState(DownloadForTax*) { return 2; }
int GetCompletionState(UploadForTax*) { return 2; }
int GetCompletionState(FormDetailLogic*) { return 2; }

void NotifyClosing(UploadForTax*) {}
void NotifyClosing(FormDetailLogic*) {}

} // namespace PageFactory
