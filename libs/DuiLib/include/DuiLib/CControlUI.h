#pragma once
// Controls are windowless objects in a tree owned by one CPaintManagerUI. They are created,
// changed, painted and destroyed only on the thread that owns the paint manager's window;
// other threads talk to a window through posted messages.
#include "CDelegate.h"
#include "CDuiString.h"
#include "TNotifyUI.h"
#include <memory>

struct IAccessible;

namespace DuiLib {

class CPaintManagerUI;
class CControlAccessible;

class UILIB_API CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual CDuiString GetName() const;
    virtual void SetName(LPCTSTR pstrName);
    virtual LPCTSTR GetClass() const;
    virtual LPVOID GetInterface(LPCTSTR pstrName);
    virtual UINT GetControlFlags() const;

    virtual bool Activate();
    virtual CPaintManagerUI* GetManager() const;
    // Attaches the control (and, for containers, the subtree) to a manager; bInit runs DoInit once.
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const;

    // Text
    virtual CDuiString GetText() const;
    virtual void SetText(LPCTSTR pstrText);

    // Colours and images
    DWORD GetBkColor() const;
    void SetBkColor(DWORD dwBackColor);
    DWORD GetBkColor2() const;
    void SetBkColor2(DWORD dwBackColor);
    LPCTSTR GetBkImage() const;
    void SetBkImage(LPCTSTR pStrImage);
    DWORD GetBorderColor() const;
    void SetBorderColor(DWORD dwBorderColor);
    DWORD GetFocusBorderColor() const;
    void SetFocusBorderColor(DWORD dwBorderColor);
    int GetBorderSize() const;
    void SetBorderSize(int nSize);
    void SetBorderSize(RECT rc);
    RECT GetBorderRect() const;
    SIZE GetBorderRound() const;
    void SetBorderRound(SIZE cxyRound);

    // Position
    virtual const RECT& GetPos() const;
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT rcPadding);
    virtual SIZE GetFixedXY() const;
    virtual void SetFixedXY(SIZE szXY);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    // As SetFixedHeight; with bAlsoMinHeight the height also becomes the minimum height, so a
    // stretching parent cannot squeeze the control below it.
    void SetFixedHeight(int cy, bool bAlsoMinHeight);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    virtual bool IsFloat() const;
    virtual void SetFloat(bool bFloat = true);
    // The size the control asks for inside the given room; 0 on an axis means "stretch".
    virtual SIZE EstimateSize(SIZE szAvailable);

    // Tool tip, user data, tag
    virtual CDuiString GetToolTip() const;
    virtual void SetToolTip(LPCTSTR pstrText);
    virtual const CDuiString& GetUserData() const;
    virtual void SetUserData(LPCTSTR pstrText);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR pTag);

    // State
    virtual bool IsVisible() const;
    virtual void SetVisible(bool bVisible = true);
    virtual void SetInternVisible(bool bVisible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool bEnable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool bEnable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool bEnable = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();

    virtual CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags);

    void Invalidate();
    bool IsUpdateNeeded() const;
    void NeedUpdate();
    void NeedParentUpdate();

    virtual void Init();
    virtual void DoInit();

    // Input: Event fires OnEvent first; a delegate answering false consumes the event.
    virtual void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
    // Space-separated name="value" pairs (either quote), applied in order.
    void ApplyAttributeList(LPCTSTR pstrList);

    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    // Draws an image description (file name or file='..' dest='..' ...) into the control.
    bool DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
    // Scales a skin length by the window's DPI.
    int Scale(int nValue) const;

    // What assistive technology is told about the control, in MSAA's numbers (ROLE_SYSTEM_*,
    // STATE_SYSTEM_*). Each class answers for itself; a new class overrides the one or two
    // that differ from its base.
    virtual long GetAccessibleRole() const;
    // The text without markup, else the tooltip.
    virtual CDuiString GetAccessibleName() const;
    virtual CDuiString GetAccessibleValue() const;
    virtual CDuiString GetAccessibleDescription() const;
    virtual DWORD GetAccessibleState() const;
    // The verb of DoDefaultAction; empty when the control has none.
    virtual CDuiString GetDefaultAction() const;
    // Does what a click does. Enter, Space and a screen reader's default action come here.
    virtual bool DoDefaultAction();
    // The children a screen reader sees, in reading order.
    virtual int GetAccessibleChildCount() const;
    virtual CControlUI* GetAccessibleChild(int iIndex) const;
    // The control's accessible object, made on first use and kept until the control goes;
    // not AddRef'ed for the caller.
    IAccessible* GetAccessible();
    bool HasAccessible() const { return m_pAccessible != nullptr; }
    // Names the control in window events (as child id -id) for as long as it lives.
    LONG GetAccessibleId();
    // Tells listening assistive technology that something of this control changed.
    void NotifyAccessibleEvent(DWORD dwEvent);

    CEventSource OnInit;
    CEventSource OnEvent;
    CEventSource OnNotify;

protected:
    // A press and a release at the control's centre, through the same events as the mouse's.
    bool PerformClick();

    // The attributes most controls never set (images, borders, tool tip, user data, padding,
    // size limits, text padding), kept out of line and made by the first setter that needs
    // them. Reading one that was never set answers its default without making the block.
    struct Extra;
    const Extra& GetExtra() const;
    Extra& MakeExtra();

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sText;
    RECT m_rcItem = {};
    SIZE m_cxyFixed = {};
    DWORD m_dwBackColor = 0;
    bool m_bVisible : 1;
    bool m_bInternVisible : 1;
    bool m_bEnabled : 1;
    bool m_bMouseEnabled : 1;
    bool m_bKeyboardEnabled : 1;
    bool m_bFocused : 1;
    bool m_bFloat : 1;
    bool m_bUpdateNeeded : 1;
    bool m_bInited : 1;

private:
    std::unique_ptr<Extra> m_pExtra;
    CControlAccessible* m_pAccessible = nullptr; // one reference; detached by the destructor
};

} // namespace DuiLib
