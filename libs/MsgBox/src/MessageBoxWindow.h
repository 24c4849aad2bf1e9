#pragma once
#include "UniqueHandle.h"

#include <windows.h>
#include <memory>
#include <string>
#include <vector>

class BoxAccessible;

// One open box: its window, its buttons and the modal loop that waits for the answer.
// Lives on the caller's stack for one SMessageBoxEx call.
class MessageBoxWindow {
public:
    MessageBoxWindow(const wchar_t* text, UINT style, HWND owner);
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;
    ~MessageBoxWindow();

    [[nodiscard]] int Run();

private:
    enum class Kind { Notice, Error, Question };
    struct Layout {
        int nScale100;      // DPI scale in percent
        SIZE window;
        RECT band;
        RECT icon;
        RECT text;
        bool bScrollText;   // too tall to paint: shown in a read-only edit box instead
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool Create();
    void CreateFonts(int dpi);
    void Measure(int dpi, const RECT& workArea);
    void CreateChildren();
    void Paint(HDC dc);
    void Finish(int result);
    LRESULT AnswerAccessibility(WPARAM wParam, LPARAM lParam);
    void DetachAccessible();
    void DisableOthers();
    void EnableOthers();
    POINT CenteredOrigin(const RECT& workArea) const;
    int Scaled(int pixels) const { return MulDiv(pixels, m_layout.nScale100, 100); }

    std::wstring m_strText;
    Kind m_kind;
    HWND m_hOwner;      // borrowed: the caller's window
    HWND m_hPreviousActive = nullptr;
    Handles::unique_hwnd m_window;
    Handles::unique_hfont m_hFont;
    Handles::unique_hfont m_hCaptionFont;
    std::vector<HWND> m_disabled;   // borrowed: windows this box disabled and gives back
    Layout m_layout{};
    BoxAccessible* m_pAccessible = nullptr;                  // one reference, made on the first request
    std::unique_ptr<Handles::com_apartment> m_pApartment;    // marshalling it needs COM on this thread
    int m_nResult = 2;
    bool m_bDone = false;
};
