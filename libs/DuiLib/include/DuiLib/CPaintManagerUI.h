#pragma once
#include "CControlUI.h"
#include "UIInterfaces.h"
#include <memory>

namespace DuiLib {

// One per window: owns the control tree, fonts and images, turns window messages into
// control events and notifications, and paints the tree double-buffered.
class UILIB_API CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The module whose folder holds the skins, and where resources are found.
    static HINSTANCE GetInstance();
    static void SetInstance(HINSTANCE hInst);
    // The instance module's folder with a trailing backslash.
    static CDuiString GetInstancePath();
    static CDuiString GetCurrentPath();
    static const CDuiString& GetResourcePath();
    // Stores the path with a trailing backslash.
    static void SetResourcePath(LPCTSTR pStrPath);
    // The manager that Init attached to this window, or null.
    static CPaintManagerUI* FromHWND(HWND hWnd);
    // Gives the pre-message filters and keyboard navigation of the message's window a look
    // at a queued message; true when it was consumed. Message loops call it before dispatch.
    static bool TranslateMessage(const LPMSG pMsg);

    void Init(HWND hWnd);
    HWND GetPaintWindow() const;
    HWND GetTooltipWindow() const;
    bool AttachDialog(CControlUI* pControl);
    CControlUI* GetRoot() const;
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
    // Forgets every reference (hover, focus, press, timers) into this subtree.
    void ReapObjects(CControlUI* pControl);
    // Destroys the control after the event being handled has returned.
    void AddDelayedCleanup(CControlUI* pControl);

    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(LPCTSTR pstrName) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

    bool AddNotifier(INotifyUI* pControl);
    bool RemoveNotifier(INotifyUI* pControl);
    // Synchronously to the sender's OnNotify and then each notifier; bAsync posts it instead.
    void SendNotify(TNotifyUI& Msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0, bool bAsync = false);

    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);

    // Per control: UIEVENT_TIMER with wParam = nTimerID goes to that control's Event.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();

    CControlUI* GetFocus() const;
    void SetFocus(CControlUI* pControl);
    // Whether the focused control shows its focus mark: after a key, until the next click.
    bool ShowsFocusCues() const;
    void SetFocusCues(bool bShow);
    // Moves the focus to the next (or previous) tab stop in tree order and scrolls it into view.
    bool SetNextTabControl(bool bForward = true);
    // Scrolls every scrolling container around the control until the control is in its view.
    void ScrollIntoView(CControlUI* pControl);
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const;

    // Fonts: indices come from the skin's <Font> entries; -1 or an unknown index is the default.
    HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    HFONT GetFont(int id);
    TFontInfo* GetFontInfo(int id);
    TFontInfo* GetDefaultFontInfo();
    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    int GetFontCount() const;
    // The font of index id with other bold/underline/italic settings; owned by the manager.
    HFONT GetFontVariant(int id, bool bBold, bool bUnderline, bool bItalic);

    // Images, cached by the file they came from (resolved against the resource path).
    const TImageInfo* GetImage(LPCTSTR bitmap);
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    void RemoveImage(LPCTSTR bitmap);
    void RemoveAllImages();

    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;
    void RemoveAllDefaultAttributeList();

    // Window settings from the skin's <Window> element.
    SIZE GetInitSize() const;
    void SetInitSize(int cx, int cy);
    RECT GetSizeBox() const;
    void SetSizeBox(const RECT& rcSizeBox);
    RECT GetCaptionRect() const;
    void SetCaptionRect(const RECT& rcCaption);
    SIZE GetRoundCorner() const;
    void SetRoundCorner(int cx, int cy);
    SIZE GetMinInfo() const;
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const;
    void SetMaxInfo(int cx, int cy);
    void SetTransparent(int nOpacity);

    // Dots per inch of the window (96 is 100 %); lengths from skins are scaled by it.
    int GetDPI() const;
    void SetDPI(int nDPI);
    int ScaleValue(int nValue) const;

    void NeedUpdate();
    bool IsUpdateNeeded() const;
    void Invalidate();
    void Invalidate(const RECT& rcItem);
    // Lays out (when needed) and paints the tree into any DC, e.g. for WM_PRINTCLIENT.
    void PaintTo(HDC hDC, const RECT& rcPaint);

    // Accessibility. WM_GETOBJECT is answered with the root's accessible object; from then on
    // the window's controls report changes as window events (OBJID_CLIENT, child id -id).
    void NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl);
    // Runs the control's DoDefaultAction from the window's queue; false when nothing was posted.
    bool PostDefaultAction(CControlUI* pControl);

    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

private:
    bool RunFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void OnDeferred();
    bool OnPaint();
    void OnSize(WPARAM wParam);
    bool OnTimer(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(POINT pt, WPARAM wParam, LPARAM lParam);
    void OnMouseHover(POINT pt, WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    bool OnButtonDown(int type, POINT pt, WPARAM wParam, LPARAM lParam);
    bool OnButtonUp(POINT pt, WPARAM wParam, LPARAM lParam);
    void OnCaptureChanged(HWND hNewCapture);
    // The control under pt gets the event; bNeedsInput skips disabled ones.
    bool DeliverAt(int type, POINT pt, WPARAM wParam, LPARAM lParam, bool bNeedsInput = true);
    bool OnSetCursor(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool OnNativeCommand(WPARAM wParam, LPARAM lParam);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace DuiLib
