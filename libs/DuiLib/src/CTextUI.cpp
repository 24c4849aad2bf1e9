/*
 * A word-wrapping label whose marked-up text can contain links. Painting records the rectangle and
 * target of each drawn link in two parallel lists; mouse handling searches the rectangles and
 * reports a button release over one as a notification. The links are therefore those of the last
 * paint, and there are none before it.
 */
#include <DuiLib/CTextUI.h>
#include <DuiLib/CPaintManagerUI.h>
#include "CRenderEngine.h"

namespace DuiLib {

CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK;
}

LPCTSTR CTextUI::GetClass() const { return L"TextUI"; }

LPVOID CTextUI::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Text") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CTextUI::GetControlFlags() const
{
    // A hand cursor is only of use once links have been painted, so the flag follows the list.
    return (IsEnabled() && !m_rcLinks.empty()) ? UIFLAG_SETCURSOR : 0;
}

int CTextUI::GetLinkCount() const { return static_cast<int>(m_sLinks.size()); }

CDuiString CTextUI::GetLinkContent(int iIndex) const
{
    return iIndex >= 0 && iIndex < GetLinkCount() ? m_sLinks[static_cast<size_t>(iIndex)] : CDuiString();
}

void CTextUI::DoEvent(TEventUI& event)
{
    auto linkAt = [this](POINT pt) {
        for (size_t i = 0; i < m_rcLinks.size(); ++i)
            if (::PtInRect(&m_rcLinks[i], pt)) return static_cast<int>(i);
        return -1;
    };
    if (event.Type == UIEVENT_SETCURSOR && linkAt(event.ptMouse) >= 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    }
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        int i = linkAt(event.ptMouse);
        if (i >= 0 && m_pManager) {
            // The index sent here is the one GetLinkContent takes.
            m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(i));
            return;
        }
    }
    CLabelUI::DoEvent(event);
}

void CTextUI::PaintText(HDC hDC)
{
    // Cleared ahead of the early returns, so text that is no longer drawn leaves no clickable
    // areas behind.
    m_rcLinks.clear();
    m_sLinks.clear();
    if (m_sText.IsEmpty() || !m_pManager) return;
    const DWORD color = LabelTextColor();
    RECT rc = TextRect();
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    UINT style = m_uTextStyle & ~DT_SINGLELINE;
    if (m_bShowHtml) {
        std::vector<TDrawnLink> links;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, m_iFont, style, &links);
        for (auto& l : links) {
            m_rcLinks.push_back(l.rc);
            m_sLinks.push_back(l.sTarget);
        }
    } else {
        CRenderEngine::DrawPlainText(hDC, m_pManager, rc, m_sText, color, m_iFont, style | DT_WORDBREAK | DT_EDITCONTROL);
    }
}

} // namespace DuiLib
