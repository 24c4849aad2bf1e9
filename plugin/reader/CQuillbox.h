#pragma once
#include "BaseLib/CTString.h"
#include "data/CActivityInfo.h"
#include "data/CRequirementQuery.h"
#include "reader/ChannelRef.h"
#include "reader/IChannelProxy.h"
#include "reader/IReader.h"
#include <memory>

class IActivityWindow;

// The reader the host gets from GetReader: one activity and at most one window on it.
class CQuillbox : public IReader {
public:
    CQuillbox();
    CQuillbox(const CQuillbox&) = delete;
    CQuillbox& operator=(const CQuillbox&) = delete;
    ~CQuillbox() override;

    long AddRef() override;
    long Release() override;
    bool ShowActivity(const wchar_t* hostText, int reserved, const wchar_t* activityId) override;

    // Called by the window from its final clean-up; see IActivityWindow.h.
    void OnWindowFinal(IActivityWindow* window, const wchar_t* windowActivityId);

    // Requirement queries on this reader's own record.
    const IRequirementQueries& GetRequirementQueries() const { return m_queries; }

    const CActivityInfo& GetActivity() const { return m_activity; }
    IActivityWindow* GetWindow() const { return m_pWindow; }

private:
    bool ShowActivityUnchecked(const wchar_t* hostText, const wchar_t* activityId);
    void DetachCurrentWindow();
    void EndWithWindowOpen();

    ChannelRef m_pChannelDll;
    volatile long m_nRef;
    BaseLib::CTString m_strHostText; // kept with the reader, read nowhere
    BaseLib::CTString m_strActivityId;
    CActivityInfo m_activity;
    CRequirementQuery m_queries{m_activity.m_lstRequirement};
    IActivityWindow* m_pWindow; // not owned: the window deletes itself
    IChannelProxy* m_pProxy;    // m_pChannelDll's
};
