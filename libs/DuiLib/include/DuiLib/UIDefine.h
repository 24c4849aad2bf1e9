#pragma once
// Basic types shared by the whole library: export macro, event and notification records,
// event numbers and state flags.
#include <windows.h>
#include <tchar.h>

#ifdef UILIB_EXPORTS
#define UILIB_API __declspec(dllexport)
#else
#define UILIB_API __declspec(dllimport)
#endif

namespace DuiLib {

class CControlUI;

// Input event numbers; clients compare against the raw values (14, 24), so never renumber.
enum EVENTTYPE_UI {
    UIEVENT__FIRST = 1,
    UIEVENT__KEYBEGIN,
    UIEVENT_KEYDOWN,
    UIEVENT_KEYUP,
    UIEVENT_CHAR,
    UIEVENT_SYSKEY,
    UIEVENT__KEYEND,
    UIEVENT__MOUSEBEGIN,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_DBLCLICK,
    UIEVENT_CONTEXTMENU,
    UIEVENT_SCROLLWHEEL,
    UIEVENT__MOUSEEND,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETFOCUS,
    UIEVENT_WINDOWSIZE,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
    UIEVENT_NOTIFY,
    UIEVENT_COMMAND,
    UIEVENT__LAST,
};
static_assert(UIEVENT_BUTTONUP == 14 && UIEVENT_TIMER == 24 && UIEVENT__LAST == 27, "event numbers are a contract");

// Control state bits.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_READONLY = 0x20;
constexpr UINT UISTATE_CAPTURED = 0x40;

// Control flags answered by CControlUI::GetControlFlags.
constexpr UINT UIFLAG_TABSTOP = 0x01;
constexpr UINT UIFLAG_SETCURSOR = 0x02;
constexpr UINT UIFLAG_WANTRETURN = 0x04;

// Flags for CControlUI::FindControl.
constexpr UINT UIFIND_ALL = 0x00;
constexpr UINT UIFIND_VISIBLE = 0x01;
constexpr UINT UIFIND_ENABLED = 0x02;
constexpr UINT UIFIND_HITTEST = 0x04;
constexpr UINT UIFIND_TOP_FIRST = 0x08;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

typedef CControlUI* (CALLBACK* FINDCONTROLPROC)(CControlUI*, LPVOID);

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {};
    TCHAR chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class CDuiString;

// Names of the notifications the library sends.
#define DUI_MSGTYPE_WINDOWINIT    (_T("windowinit"))
#define DUI_MSGTYPE_CLICK         (_T("click"))
#define DUI_MSGTYPE_SELECTCHANGED (_T("selectchanged"))
#define DUI_MSGTYPE_TABSELECT     (_T("tabselect"))
#define DUI_MSGTYPE_TIMER         (_T("timer"))
#define DUI_MSGTYPE_SHOWACTIVEX   (_T("showactivex"))
#define DUI_MSGTYPE_ITEMSELECT    (_T("itemselect"))
#define DUI_MSGTYPE_TEXTCHANGED   (_T("textchanged"))
#define DUI_MSGTYPE_SETFOCUS      (_T("setfocus"))
#define DUI_MSGTYPE_KILLFOCUS     (_T("killfocus"))
#define DUI_MSGTYPE_RETURN        (_T("return"))
#define DUI_MSGTYPE_LINK          (_T("link"))
#define DUI_MSGTYPE_SCROLL        (_T("scroll"))

// A resource given by file name (or XML text) or by numeric resource id.
class STRINGorID {
public:
    STRINGorID(LPCTSTR lpString) : m_lpstr(lpString) {}
    STRINGorID(UINT nID) : m_lpstr(MAKEINTRESOURCE(nID)) {}
    LPCTSTR m_lpstr;
};

// Column and row styling that a list shares with its items.
enum { UILIST_MAX_COLUMNS = 32 };
struct TListInfoUI {
    int nColumns = 0;
    RECT rcColumn[UILIST_MAX_COLUMNS] = {};
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding = {};
    DWORD dwTextColor = 0xFF000000;
    DWORD dwBkColor = 0;
    DWORD dwSelectedBkColor = 0;
    DWORD dwHotBkColor = 0;
    DWORD dwLineColor = 0;
};

struct TFontInfo {
    HFONT hFont = nullptr; // owned by the paint manager
    TCHAR szFaceName[LF_FACESIZE] = {};
    int iSize = 0;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    TEXTMETRIC tm = {};
};

struct TImageInfo {
    HBITMAP hBitmap = nullptr; // owned by the paint manager's image cache
    int nX = 0;
    int nY = 0;
    bool bAlpha = false;
};

} // namespace DuiLib
