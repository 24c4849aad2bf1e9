#pragma once
#include "CEditUI.h"

namespace DuiLib {

// Multi-line text on a native EDIT child: read-only for display, or editable.
class UILIB_API CRichEditUI : public CEditUI {
public:
    CRichEditUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    bool IsWordWrap() const;
    void SetWordWrap(bool bWordWrap = true);
    void AppendText(LPCTSTR pstrText);
    int GetTextLength() const;

    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

protected:
    DWORD GetNativeStyle() const override;

private:
    bool m_bWordWrap = true;
};

} // namespace DuiLib
