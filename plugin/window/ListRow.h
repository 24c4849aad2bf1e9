#pragma once
// The pattern every list row of the requirement pages shares: its look (one CRowStyle per row class), its link-style action buttons and the convention of
// its action handler.
#include "CustomUI/ListHorizontalElement.h"
#include "DuiLib/UIlib.h"
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// Where one row class departs from the common look.
struct CRowStyle {
    int nLabels;                         // text columns before the action column
    LPCTSTR pstrTextColor;               // label "textcolor"
    LPCTSTR pstrDisabledTextColor;       // label "disabledtextcolor", or null when not set
    int nActionPadding;                  // child padding of the action column; 0 leaves it
    bool bBottomBorder;                  // bottom border 1 in #ffe3e3e3
    int nFixedHeight;
    LPCTSTR pstrCaptionFormat;           // printf format that turns a caption into the button text
    LPCTSTR pstrPushedTextColor;
    int nSubjectLabel;                   // the label naming what the row's actions act on

    static const CRowStyle Download;
    static const CRowStyle FeedBack;
    static const CRowStyle Form;
    static const CRowStyle Upload;
    static const CRowStyle ManSelect;
};

// The children a row gets from BuildRowChildren, left to right.
struct CRowParts {
    std::vector<DuiLib::CLabelUI*> lstLabels;        // in the row's tree
    DuiLib::CHorizontalLayoutUI* pActionLayout = nullptr; // in the row's tree
};

// One action of a row: the button name it answers (exact case) and what it does.
struct CRowAction {
    LPCTSTR pstrName;
    std::function<void()> fnAct;
    bool bSenderMustBeEnabled = false;
};

class ListRow {
public:
    // The missing-channel message of the rows that show one (system box, no owner).
    static void ShowMissingChannelMessage();

    // Bottom border, the labels and the action column, styled and added in this order.
    // The row's fixed height is left to the row, which sets it last.
    static CRowParts BuildRowChildren(CustomUI::ListHorizontalElement* pRow, const CRowStyle& style);

    static void StyleRowLabel(DuiLib::CLabelUI* pLabel, LPCTSTR pstrTextColor, LPCTSTR pstrDisabledTextColor);
    static void StyleRowLabel(DuiLib::CLabelUI* pLabel, const CRowStyle& style);

    // A full path in a label narrower than it: the middle gives way to "..." so the drive
    // and the file name stay readable, and the tooltip shows all of it.
    static void ShowPathLabel(DuiLib::CLabelUI* pLabel, LPCTSTR pstrPath);

    // A link-style button carrying the delegate on its input events, added to pLayout.
    static DuiLib::CButtonUI* AddActionButton(DuiLib::CHorizontalLayoutUI* pLayout, LPCTSTR pstrCaption,
                                              LPCTSTR pstrName, LPCTSTR pstrCaptionFormat,
                                              LPCTSTR pstrPushedTextColor, const DuiLib::CDelegateBase& delegate,
                                              int nSubjectLabel = 0);
    static DuiLib::CButtonUI* AddActionButton(DuiLib::CHorizontalLayoutUI* pLayout, LPCTSTR pstrCaption,
                                              LPCTSTR pstrName, const CRowStyle& style,
                                              const DuiLib::CDelegateBase& delegate);

    // The action handler convention: true (go on) for an event without a sender; on a
    // button release (type 14) whose sender's name matches an action, runs it and answers
    // false (consumed); true for everything else. The row may be removed by its action:
    // nothing of it or of the event is touched after the action has run.
    [[nodiscard]] static bool DispatchAction(void* pEvent, std::initializer_list<CRowAction> actions);
};
