/*
 * Runs a DuiLib window on a skin passed as text, so a test can feed it a layout and watch what it
 * reports. DuiLib asks GetSkinFile for the skin during Open and takes control classes it doesn't
 * know from onCreateControl, so that hook must be set before Open. Notifications come in through
 * Notify, which records them for Saw and SawType before the test's hook and the base class get
 * them. The fixture pairs this window with TestDriver, which pumps the messages.
 */
#pragma once
// A real window built from skin XML text, for the tests: the notifications it saw, the
// controls a test makes for class names, and destroyed with the object when still open.
#include <DuiLib/UIlib.h>
#include <commctrl.h>
#include "TestDriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SkinWindow : public DuiLib::WindowImplBase {
public:
    explicit SkinWindow(std::wstring skin) : m_skin(std::move(skin)) {}
    ~SkinWindow() override
    {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    HWND Open(int cx = 400, int cy = 300, HWND owner = nullptr)
    {
        return Create(owner, L"skin test", WS_POPUP | WS_VISIBLE, 0, 0, 0, cx, cy);
    }

    // Lays out and paints once, as the first WM_PAINT would, and handles what that posted.
    void Relayout()
    {
        TestDriver::Render(m_hWnd);
        TestDriver::PumpPending();
    }

    template <typename T = DuiLib::CControlUI>
    T* Find(LPCTSTR name)
    {
        return static_cast<T*>(m_PaintManager.FindControl(name));
    }
    DuiLib::CPaintManagerUI& Manager() { return m_PaintManager; }

    std::vector<std::wstring> notifications; // "type:sender"
    std::function<void(DuiLib::TNotifyUI&)> onNotify;
    std::function<DuiLib::CControlUI*(LPCTSTR)> onCreateControl;
    bool bFinal = false;
    bool bDeleteOnFinal = false;

    void Notify(DuiLib::TNotifyUI& msg) override
    {
        // Recorded before the hook runs, so a hook that calls Saw finds the current entry; without
        // a sender the entry ends at the colon, as in "click:".
        notifications.push_back(std::wstring(msg.sType.GetData()) + L":" +
                                (msg.pSender ? msg.pSender->GetName().GetData() : L""));
        if (onNotify) onNotify(msg);
        WindowImplBase::Notify(msg);
    }

    bool SawType(const std::wstring& type) const
    {
        // The colon is part of the comparison, so "click" matches "click:ok" but not "clicked:ok".
        return std::any_of(notifications.begin(), notifications.end(),
                           [&](const std::wstring& n) { return n.compare(0, type.size() + 1, type + L":") == 0; });
    }

    bool Saw(const std::wstring& entry) const
    {
        return std::find(notifications.begin(), notifications.end(), entry) != notifications.end();
    }

    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        return onCreateControl ? onCreateControl(pstrClass) : nullptr;
    }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override { return m_skin.c_str(); }
    LPCTSTR GetWindowClassName() const override { return L"QuillSkinTestWindow"; }
    void OnFinalMessage(HWND hWnd) override
    {
        WindowImplBase::OnFinalMessage(hWnd);
        bFinal = true;
        // Must stay the last statement, as no member may be touched after it. It needs an object
        // made with new that nothing else owns, so it does not suit the fixture's m_window.
        if (bDeleteOnFinal) delete this;
    }

    std::wstring m_skin;
};

// Fixture: one window per test, laid out ("windowinit" seen) before the test body runs.
class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override { DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }

    SkinWindow& OpenSkin(const std::wstring& skin, int cx = 400, int cy = 300)
    {
        m_window = std::make_unique<SkinWindow>(skin);
        HWND h = m_window->Open(cx, cy);
        EXPECT_NE(h, nullptr) << "skin did not build, error " << ::GetLastError();
        // These checks do not stop the test: after a failed Open the caller still gets the object,
        // but without a usable window.
        EXPECT_TRUE(TestDriver::PumpUntil([this] { return m_window->SawType(L"windowinit"); }));
        return *m_window;
    }

    void TearDown() override
    {
        // Answers go first, since their actions may refer to locals of the finished test. The last
        // pump runs while the object still exists.
        TestDriver::CancelAnswers();
        if (m_window && ::IsWindow(m_window->GetHWND())) ::DestroyWindow(m_window->GetHWND());
        TestDriver::PumpPending();
        m_window.reset();
    }

    std::unique_ptr<SkinWindow> m_window;
};
