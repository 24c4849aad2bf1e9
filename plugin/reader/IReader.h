#pragma once
// The host-facing interface of the plug-in, as the export GetReader returns it.

namespace base {

class IRef {
public:
    virtual ~IRef() = default;
    // Both return the new count.
    virtual long AddRef() = 0;
    virtual long Release() = 0;
};

} // namespace base

class IReader : public base::IRef {
public:
    // Shows the activity whose decimal number is activityId, or brings forward the window
    // that already shows it. reserved is never read.
    virtual bool ShowActivity(const wchar_t* hostText, int reserved, const wchar_t* activityId) = 0;
};

using GetReaderFn = IReader* (*)();
