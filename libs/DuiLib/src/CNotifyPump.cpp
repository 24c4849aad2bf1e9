/*
 * Routes a notification by its virtual window name: a registered name goes to that pump's
 * HandlePumpedNotify, while an empty or unknown name falls back to this object's own.
 */
#include <DuiLib/CNotifyPump.h>

namespace DuiLib {

CNotifyPump::CNotifyPump() = default;
CNotifyPump::~CNotifyPump() = default;

bool CNotifyPump::AddVirtualWnd(CDuiString strName, CNotifyPump* pObject)
{
    if (!pObject || strName.IsEmpty()) return false;
    // emplace keeps the first pump registered under a name, so a duplicate returns false.
    return m_VirtualWndMap.emplace(strName.GetData(), pObject).second;
}

bool CNotifyPump::RemoveVirtualWnd(CDuiString strName)
{
    return m_VirtualWndMap.erase(strName.GetData()) > 0;
}

void CNotifyPump::NotifyPump(TNotifyUI& msg)
{
    if (!msg.sVirtualWnd.IsEmpty()) {
        auto it = m_VirtualWndMap.find(msg.sVirtualWnd.GetData());
        if (it != m_VirtualWndMap.end()) {
            it->second->HandlePumpedNotify(msg);
            return;
        }
    }
    HandlePumpedNotify(msg);
}

void CNotifyPump::HandlePumpedNotify(TNotifyUI&) {}

} // namespace DuiLib
