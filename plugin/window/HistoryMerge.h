#pragma once
#include "BaseLib/CList.h"

class CActivityInfo;
class CDownLoadFileInfo;
class CUploadHistoryInfo;
class IChannelProxy;
class IRequirementQueries;

// Merges the stored history of an activity (reported forms, uploaded files, downloaded
// files) into the activity record, and tells the channel service about every form and
// upload record it updates or adds.
class HistoryMerge {
public:
    HistoryMerge(CActivityInfo& activity, const IRequirementQueries& queries, IChannelProxy& proxy);

    void Merge(const BaseLib::CList<CUploadHistoryInfo>& history,
               const BaseLib::CList<CDownLoadFileInfo>& downloads);

private:
    void MergeForm(const CUploadHistoryInfo& entry, bool severalForms);
    void MergeUpload(const CUploadHistoryInfo& entry, bool severalUploads);
    void MergeDownload(const CDownLoadFileInfo& downloaded);

    CActivityInfo& m_activity;
    const IRequirementQueries& m_queries;
    IChannelProxy& m_proxy;
};
