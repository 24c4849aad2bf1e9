#include "CustomUI/MultipleText.h"
#include "UniqueHandle.h"
#include <cwchar>
#include <algorithm>
#include <string>

namespace CustomUI {

namespace {

const wchar_t kClassName[] = L"CustomUI::Text";

// Attributes that style the text itself rather than the scrolling frame around it.
const wchar_t* const kTextAttributes[] = {
    L"text", L"font", L"textcolor", L"disabledtextcolor", L"textpadding", L"showhtml", L"align",
};

bool IsTextAttribute(LPCTSTR pstrName)
{
    for (const wchar_t* pstrText : kTextAttributes) {
        if (wcscmp(pstrText, pstrName) == 0) return true;
    }
    return false;
}

// The text without markup, a line break for each {n} and each paragraph. The library offers
// no measurement of marked-up text, so the height is that of the plain text in the base font.
std::wstring PlainTextOfMarkup(const wchar_t* pstrText)
{
    std::wstring text;
    for (const wchar_t* p = pstrText; *p != L'\0'; ++p) {
        if (*p != L'{') {
            text += *p;
            continue;
        }
        const wchar_t* pEnd = wcschr(p, L'}');
        if (pEnd == nullptr) {
            text += p;
            break;
        }
        if (p[1] == L'n' || (p[1] == L'p' && !text.empty())) text += L'\n';
        p = pEnd;
    }
    return text;
}

// Lines of text word-wrapped at cxWidth pixels, as DT_WORDBREAK breaks them: after the last
// blank that fits, or inside a word longer than the line. DrawText's own measurement is
// quadratic in the text's length; this asks for at most one line's worth of extents at a
// time, so a long body text costs linear time.
int CountWrappedLines(HDC hDC, const std::wstring& text, int cxWidth)
{
    const size_t kMaxLineChars = 1024;
    const int cxLine = cxWidth > 1 ? cxWidth : 1;
    int nLines = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t end = std::min(text.find(L'\n', pos), text.size());
        ++nLines; // every paragraph has at least one line, an empty one too
        while (pos < end) {
            const int nChunk = static_cast<int>(std::min(end - pos, kMaxLineChars));
            int nFit = 0;
            SIZE size{};
            if (!::GetTextExtentExPointW(hDC, text.c_str() + pos, nChunk, cxLine, &nFit, nullptr, &size)) nFit = nChunk;
            if (nFit >= static_cast<int>(end - pos)) break; // the rest of the paragraph fits
            size_t take = nFit > 0 ? static_cast<size_t>(nFit) : 1;
            const size_t blank = text.find_last_of(L' ', pos + take);
            if (blank != std::wstring::npos && blank > pos && blank < pos + take + 1) take = blank - pos + 1;
            pos += take;
            while (pos < end && text[pos] == L' ') ++pos;
            if (pos < end) ++nLines;
        }
        pos = end + 1;
    }
    return nLines;
}

} // namespace

MultipleText::MultipleText()
{
    m_pText = new DuiLib::CTextUI;
    m_pText->SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    Add(m_pText);
    EnableScrollBar(true, false);
}

MultipleText::~MultipleText() = default;

LPCTSTR MultipleText::GetClass() const
{
    return kClassName;
}

LPVOID MultipleText::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, kClassName) == 0) return this;
    return CVerticalLayoutUI::GetInterface(pstrName);
}

DuiLib::CDuiString MultipleText::GetText() const
{
    return m_pText->GetText();
}

void MultipleText::SetText(LPCTSTR pstrText)
{
    m_pText->SetText(pstrText);
    SetScrollPos(SIZE{0, 0});
    NeedUpdate();
}

void MultipleText::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName == nullptr) return;
    if (wcscmp(pstrName, L"text") == 0) {
        SetText(pstrValue);
    } else if (IsTextAttribute(pstrName)) {
        m_pText->SetAttribute(pstrName, pstrValue);
        NeedUpdate();
    } else {
        CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
    }
}

void MultipleText::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The text is as tall as its wrapped lines, so the frame scrolls exactly the overflow;
    // when it overflows, the lines wrap at the width left beside the scroll bar.
    const RECT rcInset = GetInset();
    const int cxContent = (rc.right - rc.left) - Scale(rcInset.left) - Scale(rcInset.right);
    const int cyContent = (rc.bottom - rc.top) - Scale(rcInset.top) - Scale(rcInset.bottom);
    int cyText = MeasureTextHeight(cxContent);
    DuiLib::CScrollBarUI* pBar = GetVerticalScrollBar();
    if (cyText > cyContent && pBar != nullptr)
        cyText = MeasureTextHeight(cxContent - Scale(pBar->GetFixedWidth()));
    // Fixed heights are skin lengths, scaled by the window's DPI when laid out.
    const int nScale = Scale(1000);
    const int nHeight = nScale > 0 ? ::MulDiv(cyText, 1000, nScale) : cyText;
    if (m_pText->GetFixedHeight() != nHeight) m_pText->SetFixedHeight(nHeight);
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
}

int MultipleText::MeasureTextHeight(int cxWidth) const
{
    const DuiLib::CDuiString sText = m_pText->GetText();
    if (m_pManager == nullptr || sText.IsEmpty()) return 1;
    const std::wstring text = m_pText->IsShowHtml() ? PlainTextOfMarkup(sText) : std::wstring(sText.GetData());
    const RECT rcSkinPadding = m_pText->GetTextPadding();
    const RECT rcPadding{Scale(rcSkinPadding.left), Scale(rcSkinPadding.top), Scale(rcSkinPadding.right),
                         Scale(rcSkinPadding.bottom)};
    Handles::unique_hdc dc(::CreateCompatibleDC(nullptr));
    if (!dc) return 1;
    Handles::select_object font(dc.Get(), m_pManager->GetFont(m_pText->GetFont()));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.Get(), &tm);
    const int nLines = CountWrappedLines(dc.Get(), text, cxWidth - rcPadding.left - rcPadding.right);
    return nLines * tm.tmHeight + rcPadding.top + rcPadding.bottom;
}

DuiLib::CTextUI* MultipleText::GetTextControl() const
{
    return m_pText;
}

} // namespace CustomUI
