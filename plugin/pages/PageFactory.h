#pragma once
// The one place where the activity window makes its requirement pages and asks them what
// it needs: the control that its tab layout holds, the completion state (0 nothing done,
// 1 partly, 2 all done) and the closing notification. A page kind that is not built yet
// gives null; the window then shows no tab for it and counts it as done.

class CActivityInfo;
class DetailWindow;
class DownloadForTax;
class UploadForTax;
class FormDetailLogic;
class FeedBackForTax;

namespace DuiLib {
class CControlUI;
}

namespace PageFactory {

DownloadForTax* CreateDownloadPage(DetailWindow* window, CActivityInfo* activity);
UploadForTax* CreateUploadPage(DetailWindow* window, CActivityInfo* activity);
FormDetailLogic* CreateFormPage(DetailWindow* window, CActivityInfo* activity);
FeedBackForTax* CreateFeedBackPage(DetailWindow* window, CActivityInfo* activity);

// The page as a control; null for a null page.
DuiLib::CControlUI* AsControl(DownloadForTax* page);
DuiLib::CControlUI* AsControl(UploadForTax* page);
DuiLib::CControlUI* AsControl(FormDetailLogic* page);
DuiLib::CControlUI* AsControl(FeedBackForTax* page);

// 2 for a null page.
int GetCompletionState(DownloadForTax* page);
int GetCompletionState(UploadForTax* page);
int GetCompletionState(FormDetailLogic* page);

// Nothing for a null page.
void NotifyClosing(UploadForTax* page);
void NotifyClosing(FormDetailLogic* page);

} // namespace PageFactory
