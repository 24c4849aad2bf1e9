#pragma once
// A control that takes files dropped from the shell on the activity window. The window finds
// the control under the drop point and asks it and then its parents, by the interface name
// "FileDropTarget", until one takes the drop.
#include "BaseLib/CTString.h"
#include <windows.h>
#include <vector>

constexpr wchar_t kFileDropTargetInterface[] = L"FileDropTarget";

class IFileDropTarget {
public:
    // pt: the drop point in the window's client coordinates; paths in the order the shell
    // gave them. True when the target dealt with the drop (also when it refused the files
    // with a message); false lets the parent try.
    virtual bool OnFilesDropped(POINT pt, const std::vector<BaseLib::CTString>& paths) = 0;

protected:
    ~IFileDropTarget() = default;
};
