#pragma once
#include "DuiLib/UIlib.h"

// What a form container asks of the window that hosts it. Implemented by the host; the
// container only borrows it (the host outlives the control tree it builds).
class IExtCallBack {
public:
    // The full path of a file that the form's template or definition names (the definition,
    // a new data file). The container asks only for names inside the form folder (relative,
    // no drive, no root, no ".."); an empty strPath refuses the name.
    virtual void ResolveFilePath(LPCTSTR pstrName, DuiLib::CDuiString& strPath) = 0;
    // Called with the container (a CFormContainer*) after a forwarded event changed the
    // form's values or lines, so a host may, for example, mark its window as edited.
    virtual void OnContainerNotify(LPVOID pParam) = 0;

protected:
    ~IExtCallBack() = default;
};
