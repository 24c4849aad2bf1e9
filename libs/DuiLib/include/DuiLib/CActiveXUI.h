#pragma once
#include "CControlUI.h"

namespace DuiLib {

// A place in the layout where a client embeds its own control. It hosts no ActiveX object:
// once it has a position in a live window it sends "showactivex" (once), and the client
// then creates whatever it shows there, typically a child window sized to GetPos().
class UILIB_API CActiveXUI : public CControlUI {
public:
    CActiveXUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    LPCTSTR GetClsid() const;
    bool IsCreated() const;
    HWND GetHostWindow() const;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

private:
    CDuiString m_sClsid;
    bool m_bCreated = false;
};

} // namespace DuiLib
