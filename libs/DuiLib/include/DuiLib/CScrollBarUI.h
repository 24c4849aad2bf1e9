#pragma once
#include "CControlUI.h"

namespace DuiLib {

class CContainerUI;

// A drawn scroll bar that belongs to a container: a track with a thumb that can be dragged,
// clicked above or below, or moved by the wheel through its owner.
class UILIB_API CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    CContainerUI* GetOwner() const;
    void SetOwner(CContainerUI* pOwner);
    bool IsHorizontal() const;
    void SetHorizontal(bool bHorizontal = true);
    int GetScrollRange() const;
    void SetScrollRange(int nRange);
    int GetScrollPos() const;
    void SetScrollPos(int nPos);
    int GetLineSize() const;
    void SetLineSize(int nSize);
    DWORD GetThumbColor() const;
    void SetThumbColor(DWORD dwColor);
    RECT GetThumbRect() const;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    void UpdateThumb();
    void ScrollOwnerTo(int nPos);

    CContainerUI* m_pOwner = nullptr;
    bool m_bHorizontal = false;
    int m_nRange = 0;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    RECT m_rcThumb = {};
    DWORD m_dwThumbColor = 0xFFC2C2C2;
    DWORD m_dwThumbHotColor = 0xFFA8A8A8;
    UINT m_uThumbState = 0;
    POINT m_ptLastMouse = {};
    int m_nLastScrollPos = 0;
};

} // namespace DuiLib
