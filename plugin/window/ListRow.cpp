/*
 * Builds the children of a list row from a CRowStyle and routes its button events to actions.
 * BuildRowChildren adds the labels and then an action layout; AddActionButton puts link-style
 * buttons into that layout, each carrying the row's delegate. When the delegate fires, the row
 * passes the event to DispatchAction, which picks the action by the button's name. The buttons
 * find their subject label by its position in the row, so the order of the children is part of the
 * contract.
 */
#include "window/ListRow.h"
#include "BaseLib/CLog.h"
#include <oleacc.h>
#include <cwchar>
#include <exception>

namespace {

// The caption "下载" becomes "{f 2}{u}下载{/u}{/f}". The markup takes effect because AddActionButton
// turns on SetShowHtml, and its font index is the same as kRowFont.
const wchar_t kLinkCaption[] = L"{f 2}{u}%s{/u}{/f}";
const wchar_t kLabelColor[] = L"#ff696969";
const wchar_t kDisabledLabelColor[] = L"#ffa0a0a0";
const int kRowFont = 2;

// A row's action is a link, and it says what it acts on ("下载 汇算清缴补丁说明"), so a screen
// reader's list of links is not a column of identical captions.
class CRowActionButton : public DuiLib::CButtonUI {
public:
    explicit CRowActionButton(int nSubjectLabel) : m_nSubjectLabel(nSubjectLabel) {}

    long GetAccessibleRole() const override { return ROLE_SYSTEM_LINK; }
    DWORD GetAccessibleState() const override { return CButtonUI::GetAccessibleState() | STATE_SYSTEM_LINKED; }
    DuiLib::CDuiString GetDefaultAction() const override { return L"跳转"; }

    DuiLib::CDuiString GetAccessibleName() const override
    {
        DuiLib::CDuiString name = CButtonUI::GetAccessibleName();
        DuiLib::CControlUI* pLayout = GetParent();
        // The path is button, action layout, row, so the button must sit directly in a layout
        // whose parent is a container; the cast relies on that. Before the button is in a row, the
        // null checks leave just the plain caption.
        auto* pRow = pLayout != nullptr ? static_cast<DuiLib::CContainerUI*>(pLayout->GetParent()) : nullptr;
        DuiLib::CControlUI* pSubject = pRow != nullptr ? pRow->GetItemAt(m_nSubjectLabel) : nullptr;
        // An index equal to the number of labels would hit the action layout itself, which names
        // no subject, so it is treated like a missing label.
        DuiLib::CDuiString subject = pSubject != nullptr && pSubject != pLayout ? pSubject->GetAccessibleName() : DuiLib::CDuiString();
        if (!subject.IsEmpty()) name += L" " + subject;
        return name;
    }

private:
    int m_nSubjectLabel;
};

} // namespace

//                                   labels text colour        disabled colour        pad  border height caption format   pushed colour  subject
const CRowStyle CRowStyle::Download  {3, L"#ff646464",         nullptr,               0,   true,  30,  kLinkCaption,    L"#ff646464",  0};
const CRowStyle CRowStyle::FeedBack  {3, kLabelColor,          nullptr,               5,   true,  30,  kLinkCaption,    kLabelColor,   0};
const CRowStyle CRowStyle::Form      {3, kLabelColor,          kDisabledLabelColor,   5,   true,  30,  kLinkCaption,    kLabelColor,   0};
const CRowStyle CRowStyle::Upload    {5, kLabelColor,          kDisabledLabelColor,   5,   true,  30,  kLinkCaption,    kLabelColor,   0};
// Subject 2 is the third label, the last one valid with three labels; the other styles name their
// first label.
const CRowStyle CRowStyle::ManSelect {3, kLabelColor,          nullptr,               5,   false, 26,  L"{u}%s{u}",     kLabelColor,   2};

void ListRow::ShowMissingChannelMessage()
{
    ::MessageBoxW(nullptr, L"LinkAgent 不见了快找老钱", L"错误", MB_OK);
}

CRowParts ListRow::BuildRowChildren(CustomUI::ListHorizontalElement* pRow, const CRowStyle& style)
{
    CRowParts parts;
    if (style.bBottomBorder) {
        pRow->SetBorderSize(RECT{0, 0, 0, 1});
        pRow->SetAttribute(L"bordercolor", L"#ffe3e3e3");
    }
    for (int i = 0; i < style.nLabels; ++i) parts.lstLabels.push_back(new DuiLib::CLabelUI);
    parts.pActionLayout = new DuiLib::CHorizontalLayoutUI;
    if (style.nActionPadding > 0) parts.pActionLayout->SetChildPadding(style.nActionPadding);
    // Labels take indexes 0 to nLabels - 1 and the action layout comes right after them, at index
    // 5 for Upload. This holds only if the row had no children before, and nSubjectLabel counts on
    // it. The pointers in the result are borrowed once the row has taken the controls.
    for (DuiLib::CLabelUI* pLabel : parts.lstLabels) {
        StyleRowLabel(pLabel, style);
        pRow->Add(pLabel);
    }
    pRow->Add(parts.pActionLayout);
    return parts;
}

void ListRow::StyleRowLabel(DuiLib::CLabelUI* pLabel, LPCTSTR pstrTextColor, LPCTSTR pstrDisabledTextColor)
{
    pLabel->SetFont(kRowFont);
    pLabel->SetAttribute(L"textcolor", pstrTextColor);
    if (pstrDisabledTextColor != nullptr) pLabel->SetAttribute(L"disabledtextcolor", pstrDisabledTextColor);
    pLabel->SetAttribute(L"align", L"center");
    // A text wider than its column ends in "..." rather than being cut on both sides.
    pLabel->SetAttribute(L"endellipsis", L"true");
}

void ListRow::StyleRowLabel(DuiLib::CLabelUI* pLabel, const CRowStyle& style)
{
    StyleRowLabel(pLabel, style.pstrTextColor, style.pstrDisabledTextColor);
}

void ListRow::ShowPathLabel(DuiLib::CLabelUI* pLabel, LPCTSTR pstrPath)
{
    // StyleRowLabel turns the end ellipsis on, so this has to run after it; the other way round,
    // the end ellipsis would be switched on again. The remaining style bits, such as the centring,
    // are kept.
    pLabel->SetTextStyle((pLabel->GetTextStyle() & ~DT_END_ELLIPSIS) | DT_PATH_ELLIPSIS);
    pLabel->SetText(pstrPath);
    pLabel->SetToolTip(pstrPath);
}

DuiLib::CButtonUI* ListRow::AddActionButton(DuiLib::CHorizontalLayoutUI* pLayout, LPCTSTR pstrCaption,
                                            LPCTSTR pstrName, LPCTSTR pstrCaptionFormat,
                                            LPCTSTR pstrPushedTextColor, const DuiLib::CDelegateBase& delegate,
                                            int nSubjectLabel)
{
    DuiLib::CDuiString sText;
    // The format must contain exactly one %s for a wide string. A null caption is replaced by an
    // empty text, because it must not reach the formatting.
    sText.Format(pstrCaptionFormat, pstrCaption != nullptr ? pstrCaption : L"");
    auto* pButton = new CRowActionButton(nSubjectLabel);
    pButton->SetName(pstrName);
    pButton->SetFont(kRowFont);
    pButton->SetAttribute(L"textcolor", L"#ff3691e4");
    pButton->SetAttribute(L"hottextcolor", L"#ff808080");
    pButton->SetAttribute(L"pushedtextcolor", pstrPushedTextColor);
    pButton->SetAttribute(L"align", L"center");
    pButton->SetTag(0);
    pButton->SetShowHtml(true);
    pButton->SetText(sText);
    pButton->OnEvent += delegate;
    pLayout->Add(pButton);
    return pButton;
}

DuiLib::CButtonUI* ListRow::AddActionButton(DuiLib::CHorizontalLayoutUI* pLayout, LPCTSTR pstrCaption,
                                            LPCTSTR pstrName, const CRowStyle& style,
                                            const DuiLib::CDelegateBase& delegate)
{
    return AddActionButton(pLayout, pstrCaption, pstrName, style.pstrCaptionFormat,
                           style.pstrPushedTextColor, delegate, style.nSubjectLabel);
}

bool ListRow::DispatchAction(void* pEvent, std::initializer_list<CRowAction> actions)
{
    auto* pUiEvent = static_cast<DuiLib::TEventUI*>(pEvent);
    // Returning true lets the event continue to other handling, so events this row has no action
    // for are passed on rather than swallowed.
    if (pUiEvent == nullptr || pUiEvent->pSender == nullptr) return true;
    if (pUiEvent->Type != DuiLib::UIEVENT_BUTTONUP) return true;
    DuiLib::CControlUI* pSender = pUiEvent->pSender;
    // The name is copied before anything runs, so the comparisons don't depend on the button.
    const DuiLib::CDuiString sName = pSender->GetName();
    for (const CRowAction& action : actions) {
        if (sName != action.pstrName) continue;
        // A disabled sender ends the search without running anything, and the event counts as not
        // consumed. Actions without the flag run even from a disabled button.
        if (action.bSenderMustBeEnabled && !pSender->IsEnabled()) return true;
        // A delegate is a boundary: nothing may leave it as an exception.
        try {
            action.fnAct();
        } catch (const std::exception& e) {
            // The log takes the name from the action, not from the sender, since the action may
            // have removed the row and its button before it threw. %hs is needed because what()
            // returns narrow text in a wide format.
            CLog::Instance()->LogEx(CLog::kLevel, L"ListRow::DispatchAction", __LINE__, L"action %s failed: %hs",
                                    action.pstrName, e.what());
        } catch (...) {
            CLog::Instance()->LogEx(CLog::kLevel, L"ListRow::DispatchAction", __LINE__, L"action %s failed", action.pstrName);
        }
        // A failed action is consumed as well; only the first action with a matching name is ever
        // run.
        return false;
    }
    return true;
}
