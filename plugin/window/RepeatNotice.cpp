/*
 * Rebuilds a holder as one red sentence followed by one button; the old content goes first, so a
 * second call replaces the notice rather than adding another.
 */
#include "window/RepeatNotice.h"

using namespace DuiLib;

void ShowRepeatNotice(CHorizontalLayoutUI* pHolder, LPCTSTR pstrText, LPCTSTR pstrButtonText,
                      LPCTSTR pstrButtonName, const CDelegateBase& onButton)
{
    if (pHolder == nullptr) return;
    pHolder->RemoveAll();
    pHolder->SetVisible(true);

    CDuiString sNotice;
    // The text becomes part of the markup, so tag characters in it are parsed too; null gives an
    // empty sentence.
    sNotice.Format(L"{p}{f 2}{c #ff0000}%s{/c}{/f}{/p}", pstrText != nullptr ? pstrText : L"");
    auto* pText = new CTextUI;
    pText->SetShowHtml(true);
    pText->SetText(sNotice);
    pText->SetTextPadding(RECT{0, 5, 0, 5});

    auto* pButton = new CButtonUI;
    pButton->SetName(pstrButtonName);
    pButton->SetText(pstrButtonText);
    pButton->SetTextPadding(RECT{0, 5, 0, 5});
    pButton->SetNormalImage(L"upload_report_n.png");
    pButton->SetHotImage(L"upload_report_h.png");
    pButton->SetPushedImage(L"upload_report_p.png");
    pButton->SetTextColor(0xFF000000);
    pButton->SetHotTextColor(0xFF000000);
    pButton->SetPushedTextColor(0xFF000000);
    pButton->SetFont(3);
    pButton->SetFixedWidth(80);
    pButton->OnEvent += onButton;

    // A horizontal layout places children in the order added, so the button follows the sentence.
    pHolder->Add(pText);
    pHolder->Add(pButton);
}
