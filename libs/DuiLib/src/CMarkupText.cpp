// CRenderEngine::DrawHtmlText: the markup of labels, buttons and texts. Text is split into
// runs of one style, runs are placed into lines (wrapping unless single-line), and lines are
// drawn with the label's alignment. Work is linear in the text length.
#include "CRenderEngine.h"
#include "UIParse.h"
#include <DuiLib/CPaintManagerUI.h>
#include <algorithm>
#include <cwctype>

namespace DuiLib {

namespace {

// Takes the text between the braces and accepts one known letter, with an optional slash before
// it, followed by the end or a space. "b", "/b" and "f 3" pass; "bold", "/" and an empty string
// don't. ApplyTag relies on this when it reads tag[0] and, after a slash, tag[1].
bool IsTag(const std::wstring& tag)
{
    if (tag.empty()) return false;
    size_t start = tag[0] == L'/' ? 1 : 0;
    if (start >= tag.size()) return false;
    wchar_t k = tag[start];
    if (!wcschr(L"biucfanpxy", k)) return false;
    return tag.size() == start + 1 || tag[start + 1] == L' ';
}

// Calls onText for every stretch of plain text and onTag for every tag, in order.
template <class TextFn, class TagFn>
void ScanMarkup(const std::wstring& text, TextFn onText, TagFn onTag)
{
    size_t i = 0, runStart = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text[i] != L'{') { ++i; continue; }
        size_t close = text.find(L'}', i + 1);
        // A brace without a partner within 64 characters is ordinary text. Scanning goes on at the
        // next character, so the brace stays in the current stretch.
        if (close == std::wstring::npos || close - i > 64) { ++i; continue; }
        std::wstring tag = text.substr(i + 1, close - i - 1);
        if (!IsTag(tag)) { ++i; continue; }
        // In "a{b}c{q}" this reports "a" before the tag "b"; "{q}" is no tag, so the final call
        // below the loop reports "c{q}" in one piece.
        if (i > runStart) onText(runStart, i - runStart);
        onTag(tag);
        i = close + 1;
        runStart = i;
    }
    if (n > runStart) onText(runStart, n - runStart);
}

// The complete look of text at one point. Opening tags copy the current style, change the copy and
// push it, so nested tags inherit the rest, including the link they stand in.
struct TStyle {
    int iFont;
    bool bBold, bItalic, bUnderline;
    DWORD dwColor;
    int iLink; // -1 outside links
};

// A piece of text in one style on one line. It refers to its characters by offset into m_text, and
// x counts from the start of the line, because alignment is known only when drawing.
struct TRun {
    size_t nStart, nLength;
    HFONT hFont;
    DWORD dwColor;
    int iLink;
    LONG x, cx;
};

// The height and ascent are the largest among the line's runs, so that fonts of different size can
// share a baseline.
struct TLine {
    std::vector<TRun> runs;
    LONG cx = 0;
    LONG cy = 0;
    LONG ascent = 0;
    LONG gapAfter = 0;
};

// Parse must run before Draw: it splits the text into measured lines, and Draw then aligns and
// paints them. There is at least one line from construction on, so m_lines.back() is valid
// throughout.
class CMarkupLayout {
public:
    CMarkupLayout(HDC hDC, CPaintManagerUI* pManager, LONG cxMax, bool bWrap)
        : m_hDC(hDC), m_pManager(pManager), m_cxMax(std::max<LONG>(cxMax, 1)), m_bWrap(bWrap)
    {
        m_lines.emplace_back();
    }

    void Parse(LPCTSTR text, TStyle base)
    {
        m_text = text;
        // The base style lies at the bottom of the stack and is not popped, so surplus closing
        // tags do no more than return to it.
        std::vector<TStyle> stack{base};
        ScanMarkup(m_text, [&](size_t start, size_t length) { AddText(start, length, stack.back()); },
                   [&](const std::wstring& tag) { ApplyTag(tag, stack); });
    }

    void Draw(RECT rc, UINT uStyle, std::vector<TDrawnLink>* pLinks)
    {
        LONG total = 0;
        for (auto& line : m_lines) {
            // A line without text or a set height, such as the one opened by a final {n}, still
            // has to count with a height.
            if (line.cy == 0) line.cy = DefaultHeight();
            total += line.cy + line.gapAfter;
        }
        LONG y = rc.top;
        // Vertical alignment applies to single-line style only; wrapped text starts at the top. A
        // total of 16 in a rectangle 40 high is centered by starting 12 below the top.
        if (uStyle & DT_SINGLELINE) {
            if (uStyle & DT_VCENTER) y = rc.top + (rc.bottom - rc.top - total) / 2;
            else if (uStyle & DT_BOTTOM) y = rc.bottom - total;
        }
        ::SetBkMode(m_hDC, TRANSPARENT);
        for (auto& line : m_lines) {
            LONG x = rc.left;
            if (uStyle & DT_CENTER) x = rc.left + (rc.right - rc.left - line.cx) / 2;
            else if (uStyle & DT_RIGHT) x = rc.right - line.cx;
            for (auto& run : line.runs) {
                // A run wholly beside the rectangle draws nothing; only a link still needs its place.
                const bool visible = x + run.x < rc.right && x + run.x + run.cx > rc.left;
                if (!visible && !(pLinks && run.iLink >= 0)) continue;
                Handles::select_object sel(m_hDC, run.hFont);
                TEXTMETRICW tm = {};
                ::GetTextMetricsW(m_hDC, &tm);
                // Puts the runs on one baseline: if the line's ascent is 20 and this font's is 12,
                // the run starts 8 pixels lower.
                LONG top = y + line.ascent - tm.tmAscent;
                ::SetTextColor(m_hDC, CRenderEngine::ToColorRef(run.dwColor));
                RECT rcRun{x + run.x, top, x + run.x + run.cx, top + tm.tmHeight};
                if (visible) DrawVisiblePart(run, rcRun.left, rcRun.top, rc);
                // The recorded rectangle spans the whole run, even where it reaches past rc.
                if (pLinks && run.iLink >= 0) pLinks->push_back({rcRun, m_links[run.iLink].c_str()});
            }
            y += line.cy + line.gapAfter;
            // Lines below the rectangle are skipped altogether, so their links are not recorded.
            if (y > rc.bottom) break;
        }
    }

private:
    // Only the characters of a run that reach into rc: the rest is clipped anyway, and a long
    // single line of mixed scripts, hundreds of thousands of pixels wide, took Wine's
    // ExtTextOutW seconds even clipped.
    void DrawVisiblePart(const TRun& run, LONG left, LONG top, const RECT& rc)
    {
        const wchar_t* text = m_text.c_str() + run.nStart;
        int first = 0, count = static_cast<int>(run.nLength);
        // Leaves out the characters that lie wholly left of rc and moves the start by their
        // measured width. A character cut by the edge stays and is clipped. If measuring fails,
        // drawing starts at the first character again.
        if (left < rc.left) {
            SIZE skipped = {};
            ::GetTextExtentExPointW(m_hDC, text, count, rc.left - left, &first, nullptr, &skipped);
            first = std::max(first, 0);
            if (first > 0 && ::GetTextExtentPoint32W(m_hDC, text, first, &skipped)) left += skipped.cx;
            else first = 0;
        }
        if (left + run.cx > rc.right) {
            int fit = 0;
            SIZE size = {};
            // One character more than fits is kept, so that the one cut by the right edge is
            // partly visible. With 100 characters, 10 skipped and 20 fitting, count becomes 31 and
            // 21 are drawn.
            if (::GetTextExtentExPointW(m_hDC, text + first, count - first, std::max<LONG>(rc.right - left, 0), &fit, nullptr, &size))
                count = std::min(count, first + std::max(fit, 0) + 1);
        }
        if (count > first)
            ::ExtTextOutW(m_hDC, left, top, ETO_CLIPPED, &rc, text + first, static_cast<UINT>(count - first), nullptr);
    }

    void ApplyTag(const std::wstring& tag, std::vector<TStyle>& stack)
    {
        if (tag[0] == L'/') {
            if (tag[1] == L'p') EndParagraph();
            // A closing tag takes back the latest opened style, whatever its letter; only "/p"
            // does something more.
            if (stack.size() > 1) stack.pop_back();
            return;
        }
        // Skips the letter and the space after it: "f 3" gives "3".
        std::wstring arg = tag.size() > 2 ? tag.substr(2) : std::wstring();
        switch (tag[0]) {
        // These three tags change the line and not the style. They push nothing and so need no
        // closing tag.
        case L'n': NewLine(); return;
        case L'x': m_lines.back().cx += std::max(0, ParseInt(arg.c_str(), 0)); return;
        case L'y': m_lines.back().cy = std::max<LONG>(m_lines.back().cy, ParseLength(arg.c_str())); return;
        case L'p':
            // A new line is opened only if the current one already holds something, so a text that
            // begins with {p} has no blank line on top. The unchanged style is still pushed below,
            // to give {/p} its own entry to pop.
            if (!m_lines.back().runs.empty() || m_lines.back().cx > 0) NewLine();
            break;
        default:
            break;
        }
        TStyle s = stack.back();
        switch (tag[0]) {
        case L'b': s.bBold = true; break;
        case L'i': s.bItalic = true; break;
        case L'u': s.bUnderline = true; break;
        case L'c': {
            std::wstring c = arg;
            // A bare color such as "FF0000" gets the "#" in front; values with "#" or "0x" pass
            // unchanged. A result of zero keeps the current color.
            if (!c.empty() && c[0] != L'#' && c.compare(0, 2, L"0x") != 0) c = L"#" + c;
            DWORD color = ParseColor(c.c_str());
            if (color) s.dwColor = color;
            break;
        }
        case L'f': s.iFont = ParseInt(arg.c_str(), s.iFont); break;
        case L'a':
            s.bUnderline = true;
            s.dwColor = 0xFF0563C1;
            m_links.push_back(arg);
            // Styles and runs carry the index into m_links, not the target itself.
            s.iLink = static_cast<int>(m_links.size()) - 1;
            break;
        default: break;
        }
        stack.push_back(s);
    }

    void EndParagraph()
    {
        NewLine();
        // The break comes first, so the paragraph's last line is now second from the end. The
        // constructor's line and the new one guarantee that it exists.
        m_lines[m_lines.size() - 2].gapAfter = 4;
    }

    void NewLine()
    {
        if (m_lines.back().cy == 0) m_lines.back().cy = DefaultHeight();
        m_lines.emplace_back();
    }

    LONG DefaultHeight()
    {
        TFontInfo* f = m_pManager->GetDefaultFontInfo();
        return f ? f->tm.tmHeight : 16;
    }

    // Measures one stretch of text and spreads it over lines. A pass of the loop either takes
    // characters or opens an empty line, and on an empty line at least one character is taken even
    // if it doesn't fit, so the loop ends at any width.
    void AddText(size_t start, size_t length, const TStyle& s)
    {
        HFONT hFont = m_pManager->GetFontVariant(s.iFont, s.bBold, s.bUnderline, s.bItalic);
        Handles::select_object sel(m_hDC, hFont);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(m_hDC, &tm);
        while (length > 0) {
            // Fetched again in each pass, because NewLine adds to m_lines and may move its
            // elements.
            TLine& line = m_lines.back();
            LONG room = m_bWrap ? std::max<LONG>(m_cxMax - line.cx, 0) : LONG(0x7FFFFFF);
            // Every glyph is at least a pixel wide, so measuring more than room + 1 characters
            // is wasted; measuring the whole rest for every line would be quadratic.
            size_t count = std::min<size_t>(length, m_bWrap ? static_cast<size_t>(room) + 1 : size_t(0x7FFFFFF));
            int fit = 0;
            SIZE sz = {};
            ::GetTextExtentExPointW(m_hDC, m_text.c_str() + start, static_cast<int>(count), room, &fit, nullptr, &sz);
            size_t take = static_cast<size_t>(std::max(fit, 0));
            const bool overflow = take < count;
            if (overflow && m_bWrap) {
                // Goes back to just after the last space that fits: if 8 characters of "hello
                // world" fit, "hello " is taken and "world" goes to the next line. Without a space
                // the word is cut where the room ends.
                size_t space = take;
                while (space > 0 && !std::iswspace(m_text[start + space - 1])) --space;
                if (space > 0) take = space;
                else if (take == 0 && line.runs.empty() && line.cx == 0) take = 1; // a glyph wider than the room
            }
            if (take > 0) {
                SIZE part = {};
                ::GetTextExtentPoint32W(m_hDC, m_text.c_str() + start, static_cast<int>(take), &part);
                line.runs.push_back({start, take, hFont, s.dwColor, s.iLink, line.cx, part.cx});
                line.cx += part.cx;
                line.cy = std::max<LONG>(line.cy, tm.tmHeight);
                line.ascent = std::max<LONG>(line.ascent, tm.tmAscent);
                start += take;
                length -= take;
            }
            if (overflow && length > 0) {
                // Without wrapping, what still doesn't fit is dropped, since no other line will
                // take it.
                if (!m_bWrap) break;
                NewLine();
                // Spaces at the break would otherwise indent the wrapped line.
                while (length > 0 && m_text[start] == L' ') { ++start; --length; }
            }
        }
    }

    HDC m_hDC;
    CPaintManagerUI* m_pManager;
    LONG m_cxMax;
    bool m_bWrap;
    // Runs hold offsets into this string, so it must stay unchanged between Parse and Draw.
    std::wstring m_text;
    std::vector<TLine> m_lines;
    std::vector<std::wstring> m_links;
};

} // namespace

// Strips the tags and keeps the text. An opening line or paragraph tag becomes one space, unless
// the output is empty or already ends in one: "{p}One{n}Two" gives "One Two". Text without a brace
// is returned as it is.
CDuiString CRenderEngine::PlainText(LPCTSTR pstrText)
{
    if (!pstrText || !wcschr(pstrText, L'{')) return CDuiString(pstrText);
    std::wstring text = pstrText, out;
    ScanMarkup(text, [&](size_t start, size_t length) { out.append(text, start, length); },
               [&](const std::wstring& tag) {
                   if ((tag[0] == L'n' || tag[0] == L'p') && !out.empty() && out.back() != L' ') out += L' ';
               });
    return CDuiString(out.c_str());
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT rc, LPCTSTR pstrText, DWORD dwTextColor,
                                 int iFont, UINT uStyle, std::vector<TDrawnLink>* pLinks)
{
    if (!pstrText || !*pstrText || !pManager) return;
    CMarkupLayout layout(hDC, pManager, rc.right - rc.left, (uStyle & DT_SINGLELINE) == 0);
    TFontInfo* info = pManager->GetFontInfo(iFont);
    // The font's own bold, italic and underline go into the base style because AddText asks for a
    // font variant by these flags; with all of them false, a bold font would be requested as not
    // bold. The link index -1 marks text outside links.
    TStyle base{iFont, info && info->bBold, info && info->bItalic, info && info->bUnderline, dwTextColor, -1};
    layout.Parse(pstrText, base);
    layout.Draw(rc, uStyle, pLinks);
}

} // namespace DuiLib
