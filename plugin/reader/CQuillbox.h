#pragma once
#include "BaseLib/CTString.h"
#include "data/CActivityInfo.h"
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
    bool IsFormRequirement(int id) const;
    bool IsUploadRequirement(int id) const;
    BaseLib::CTString GetRequirementParams(int id) const;
    BaseLib::CTString GetFormName(int id) const;
    void GetFileNameAndExt(int id, BaseLib::CTString& name, BaseLib::CTString& ext) const;
    bool HasSeveralForms() const;
    bool HasSeveralUploads() const;

    const CActivityInfo& GetActivity() const { return m_activity; }
    const BaseLib::CTString& GetActivityId() const { return m_strActivityId; }
    const BaseLib::CTString& GetHostText() const { return m_strHostText; }
    IActivityWindow* GetWindow() const { return m_pWindow; }
    bool HasProxy() const { return m_pProxy != nullptr; }

private:
    bool ShowActivityUnchecked(const wchar_t* hostText, const wchar_t* activityId);
    void DetachCurrentWindow();
    void EndWithWindowOpen();

    ChannelRef m_channel;
    volatile long m_nRef;
    BaseLib::CTString m_strHostText;
    BaseLib::CTString m_strActivityId;
    CActivityInfo m_activity;
    IActivityWindow* m_pWindow; // not owned: the window deletes itself
    IChannelProxy* m_pProxy;    // m_channel's
};
