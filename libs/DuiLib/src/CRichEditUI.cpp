/*
 * A multi-line edit built on CEditUI: it raises the length limit, asks for the Return key and
 * chooses the native styles, leaving the rest to the base class. Until a native edit window
 * exists, appended text goes straight into m_sText; afterwards it goes into that window and
 * m_sText is refreshed from it.
 */
#include <DuiLib/CRichEditUI.h>
#include "UIInternal.h"
#include "UIParse.h"

namespace DuiLib {

CRichEditUI::CRichEditUI()
{
    m_uMaxChar = 0x7FFFFFFE;
}

LPCTSTR CRichEditUI::GetClass() const { return L"RichEditUI"; }

LPVOID CRichEditUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"RichEdit") == 0) return this;
    return CEditUI::GetInterface(pstrName);
}

UINT CRichEditUI::GetControlFlags() const
{
    return CEditUI::GetControlFlags() | UIFLAG_WANTRETURN;
}

bool CRichEditUI::IsWordWrap() const { return m_bWordWrap; }
void CRichEditUI::SetWordWrap(bool b) { m_bWordWrap = b; }

void CRichEditUI::AppendText(LPCTSTR pstrText)
{
    if (!pstrText) return;
    if (!m_hwndEdit) {
        SetText(m_sText + pstrText);
        return;
    }
    // Setting both selection ends to the text length puts the caret at the end, so EM_REPLACESEL
    // inserts there instead of overwriting a selection. FALSE keeps the insertion out of the undo
    // buffer.
    int n = ::GetWindowTextLengthW(m_hwndEdit.Get());
    ::SendMessageW(m_hwndEdit.Get(), EM_SETSEL, n, n);
    ::SendMessageW(m_hwndEdit.Get(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pstrText));
    m_sText = GetText();
}

int CRichEditUI::GetTextLength() const { return GetText().GetLength(); }

DWORD CRichEditUI::GetNativeStyle() const
{
    return WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_LEFT | (m_bWordWrap ? 0 : ES_AUTOHSCROLL | WS_HSCROLL);
}

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName && wcscmp(pstrName, L"wordwrap") == 0) SetWordWrap(ParseBool(pstrValue));
    else if (pstrName && wcscmp(pstrName, L"multiline") == 0) return; // always multi-line
    else CEditUI::SetAttribute(pstrName, pstrValue);
}

} // namespace DuiLib
