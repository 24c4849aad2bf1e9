#pragma once
// Texts of the messages that more than one row or page shows.

// A transfer that failed and may work when tried again.
constexpr wchar_t kDownloadFailedText[] = L"下载失败，请重试";
constexpr wchar_t kReportFailedText[] = L"上报失败，请重试";
// A file name from the service that is refused whatever happens next (not a plain name, or
// longer than a file system stores): trying again cannot help.
constexpr wchar_t kInvalidFileNameText[] = L"文件名无效，无法下载";
