#pragma once
// The skin window that knows the UI extension library's class names (and, in the suites that
// define QUILL_TEST_INSIDE_CONTROLS, the plug-in's), laid out once it is open.
#include "CustomUI/CustomUI.h"
#include "SkinWindow.h"

#ifdef QUILL_TEST_INSIDE_CONTROLS
#include "window/PluginControls.h"
#endif

class TestSkinWindow : public SkinWindow {
public:
    explicit TestSkinWindow(std::wstring xml) : SkinWindow(std::move(xml))
    {
        onCreateControl = [this](LPCTSTR pstrClass) -> DuiLib::CControlUI* {
#ifdef QUILL_TEST_INSIDE_CONTROLS
            if (DuiLib::CControlUI* pControl = CreatePluginControl(pstrClass)) return pControl;
#endif
            return m_constructor.CreateControl(pstrClass);
        };
    }

    bool Open(int cx = 640, int cy = 400)
    {
        if (SkinWindow::Open(cx, cy) == nullptr) return false;
        Relayout();
        return true;
    }

private:
    CControlConstructor m_constructor;
};
