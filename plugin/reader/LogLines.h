#pragma once
// Log lines whose tag and line number are fixed: the client's support tools read the
// plug-in's log and recognise these events by tag and number, not by the source line that
// happens to write them. Every other line logs __LINE__.

// Every line is logged at CLog::kLevel.

// "CQuillbox::CQuillbox": the channel library or its export is missing.
constexpr int kLogLineMissingChannel = 18;
// "CVozadizWnd::Notify": the form window could not reach the channel service.
constexpr int kLogLineFormWindowNoChannel = 542;
// "FormDetail::UpdateFile": a saved form's id and state.
constexpr int kLogLineFormSaved = 612;
