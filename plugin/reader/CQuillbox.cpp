/*
 * Runs one reader's life: it gets the channel proxy on construction, fills its activity record
 * through it, opens a window and registers itself in DllModule under the activity's identifier.
 * Reader and window point at each other without ownership, so the reader detaches a window before
 * letting it go, and a window reports its end through OnWindowFinal.
 */
#include "reader/CQuillbox.h"
#include "BaseLib/CLog.h"
#include "reader/DllModule.h"
#include "reader/IActivityWindow.h"
#include "reader/LogLines.h"
#include <cstdlib>

// The count starts at 1, so whoever creates the reader holds a reference and must give it back
// with Release.
CQuillbox::CQuillbox()
    : m_nRef(1), m_pWindow(nullptr), m_pProxy(nullptr)
{
    m_pChannelDll = ChannelRef::Load();
    m_pProxy = m_pChannelDll.GetProxy();
    if (!m_pProxy) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CQuillbox::CQuillbox", kLogLineMissingChannel, L"%s",
                                L"未获取到渠道客户端接口");
    }
}

CQuillbox::~CQuillbox() = default;

long CQuillbox::AddRef()
{
    return ::InterlockedIncrement(&m_nRef);
}

long CQuillbox::Release()
{
    long count = ::InterlockedDecrement(&m_nRef);
    // Tests the value the decrement returned; reading m_nRef again could see another thread's
    // change.
    if (count != 0) return count;
    try {
        if (m_pWindow)
            EndWithWindowOpen();
        else
            DllModule::Instance().RemoveReaderEntry(m_strActivityId, this);
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CQuillbox::Release", __LINE__, L"%s", L"exception while ending the reader");
    }
    delete this;
    return 0;
}

// The window must not reach this reader once it is gone, and the registry must not keep a
// pointer to it, so both are cut before the (posted, later) close.
void CQuillbox::EndWithWindowOpen()
{
    // Kept in a local because DetachCurrentWindow clears m_pWindow before the close is requested.
    IActivityWindow* window = m_pWindow;
    DetachCurrentWindow();
    DllModule::Instance().RemoveReaderEntry(m_strActivityId, this);
    window->RequestClose(1);
}

void CQuillbox::DetachCurrentWindow()
{
    if (!m_pWindow) return;
    m_pWindow->DetachReader();
    m_pWindow = nullptr;
}

bool CQuillbox::ShowActivity(const wchar_t* hostText, int reserved, const wchar_t* activityId)
{
    try {
        return ShowActivityUnchecked(hostText, activityId);
    } catch (...) {
        CLog::Instance()->LogEx(CLog::kLevel, L"CQuillbox::ShowActivity", __LINE__, L"%s", L"exception while showing the activity");
        return false;
    }
}

bool CQuillbox::ShowActivityUnchecked(const wchar_t* hostText, const wchar_t* activityId)
{
    if (!hostText || !*hostText || !DllModule::IsValidId(activityId)) return false;

    DllModule& module = DllModule::Instance();
    // The identifier may belong to another reader; its window comes forward and this reader's own
    // state stays as it was.
    if (CQuillbox* shown = module.FindReader(activityId)) {
        if (shown->m_pWindow) shown->m_pWindow->ShowAndActivate();
        return true;
    }
    if (!m_pProxy) return false;

    if (!m_pProxy->GetActivityInfo(_wtol(activityId), &m_activity)) return false;

    m_strHostText = hostText;
    // The old identifier is still needed to remove its entry after the member is overwritten.
    BaseLib::CTString previousId = m_strActivityId;
    m_strActivityId = activityId;

    if (m_pWindow) {
        // The identifier is not registered (FindReader said so), so the old window shows
        // another one: drop that entry now and let the old window go without reporting back.
        IActivityWindow* previous = m_pWindow;
        DetachCurrentWindow();
        module.RemoveReaderEntry(previousId, this);
        previous->RequestClose(1);
    }

    m_pWindow = CreateActivityWindow(this, _wtol(m_strActivityId), m_strActivityId);
    if (!m_pWindow) return false;

    // Registered only once the window exists, so a failed creation leaves no entry that would make
    // later calls return true.
    module.AddReader(m_strActivityId, this);
    return true;
}

void CQuillbox::OnWindowFinal(IActivityWindow* window, const wchar_t* windowActivityId)
{
    if (window && m_pWindow == window) m_pWindow = nullptr;
    // After a move from "12" to "15", a report for "12" leaves the new window and its entry alone.
    bool shownByCurrent = m_pWindow && windowActivityId && m_strActivityId == windowActivityId;
    if (!shownByCurrent) DllModule::Instance().RemoveReaderEntry(windowActivityId, this);
}
