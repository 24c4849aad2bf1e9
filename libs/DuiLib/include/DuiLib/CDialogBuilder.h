#pragma once
#include "CControlUI.h"
#include "UIInterfaces.h"

namespace DuiLib {

class CPaintManagerUI;

// Builds a control tree from skin XML.
class UILIB_API CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();

    // xml: XML text when it starts with '<'; else a file name relative to the resource path,
    // or an absolute path; or a resource id of the given type. Answers the first top-level
    // control, or null when the XML cannot be read (never throws).
    CControlUI* Create(STRINGorID xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    // The reason the last Create answered null, empty after a success.
    const CDuiString& GetLastErrorMessage() const;

private:
    CDuiString m_sError;
};

// The control class a skin tag stands for (case-insensitive), or null when unknown.
UILIB_API CControlUI* CreateBuiltinControl(LPCTSTR pstrTag);

} // namespace DuiLib
