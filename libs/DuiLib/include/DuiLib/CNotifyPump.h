#pragma once
#include "TNotifyUI.h"
#include <map>

namespace DuiLib {

// Routes notifications whose sVirtualWnd names a registered pump to that pump.
class UILIB_API CNotifyPump {
public:
    CNotifyPump();
    virtual ~CNotifyPump();
    bool AddVirtualWnd(CDuiString strName, CNotifyPump* pObject);
    bool RemoveVirtualWnd(CDuiString strName);
    void NotifyPump(TNotifyUI& msg);

protected:
    // Handles a notification addressed to this pump; the default does nothing.
    virtual void HandlePumpedNotify(TNotifyUI& msg);

private:
    std::map<std::wstring, CNotifyPump*> m_VirtualWndMap; // not owned
};

} // namespace DuiLib
