#pragma once
// A real window built from skin XML text that knows the plug-in's and CustomUI's class
// names, for the list and row tests. Open() creates and lays it out; the destructor
// destroys it.
#include "CustomUI/CustomUI.h"
#include "TestDriver.h"
#include <DuiLib/UIlib.h>
#include <cwchar>
#include <string>

#ifdef QUILL_TEST_INSIDE_CONTROLS
#include "window/PluginControls.h"
#endif

class TestSkinWindow : public DuiLib::WindowImplBase {
public:
    explicit TestSkinWindow(std::wstring xml) : m_xml(std::move(xml)) {}
    ~TestSkinWindow() override
    {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    bool Open(int cx = 640, int cy = 400)
    {
        if (Create(nullptr, L"TestSkinWindow", WS_POPUP | WS_VISIBLE, 0, 0, 0, cx, cy) == nullptr) return false;
        Relayout();
        return true;
    }

    // Lays out and paints once, as the first WM_PAINT would.
    void Relayout()
    {
        TestDriver::Render(m_hWnd);
        TestDriver::PumpPending();
    }

    template <typename T = DuiLib::CControlUI>
    T* Find(LPCTSTR pstrName)
    {
        return static_cast<T*>(m_PaintManager.FindControl(pstrName));
    }

    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
#ifdef QUILL_TEST_INSIDE_CONTROLS
        if (DuiLib::CControlUI* pControl = CreatePluginControl(pstrClass)) return pControl;
#endif
        if (DuiLib::CControlUI* pControl = m_constructor.CreateControl(pstrClass)) return pControl;
        return WindowImplBase::CreateControl(pstrClass);
    }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override { return m_xml.c_str(); }
    LPCTSTR GetWindowClassName() const override { return L"QuillTestSkinWindow"; }

private:
    std::wstring m_xml;
    CControlConstructor m_constructor;
};
