/*
 * A label with the shell's icon for a file name at its left. SetFileInfo, also reached through the
 * "filename" attribute, asks the shell for the icon and keeps it in m_hIcon. PaintStatusImage then
 * draws it inside IconRect, and PaintText starts the text beyond it. Without an icon both leave
 * the look to the plain label.
 */
#include "CustomUI/FileIcon.h"
#include <shellapi.h>
#include <cwchar>

namespace CustomUI {

namespace {

const wchar_t kClassName[] = L"CustomUI::FileIcon";
const int kIconSize = 32; // SHGFI_LARGEICON, in skin lengths (96 dpi)
const int kIconGap = 8;

} // namespace

FileIcon::FileIcon() = default;
FileIcon::~FileIcon() = default;

LPCTSTR FileIcon::GetClass() const
{
    return kClassName;
}

LPVOID FileIcon::GetInterface(LPCTSTR pstrName)
{
    if (pstrName != nullptr && wcscmp(pstrName, kClassName) == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

bool FileIcon::SetFileInfo(LPCTSTR pstrFileName, bool bFolder)
{
    m_sFileName = pstrFileName != nullptr ? pstrFileName : L"";
    // Dropped before the lookup, so an empty name or a failed query leaves no icon instead of the
    // previous file's.
    m_hIcon.Reset();
    if (!m_sFileName.IsEmpty()) {
        // With SHGFI_USEFILEATTRIBUTES the shell answers from the name alone: the file is
        // usually not downloaded yet.
        SHFILEINFOW info{};
        const DWORD attributes = bFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (::SHGetFileInfoW(m_sFileName.GetData(), attributes, &info, sizeof(info),
                             SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_LARGEICON) != 0)
            m_hIcon.Reset(info.hIcon);
    }
    Invalidate();
    return static_cast<bool>(m_hIcon);
}

HICON FileIcon::GetIcon() const
{
    return m_hIcon.Get();
}

const DuiLib::CDuiString& FileIcon::GetFileName() const
{
    return m_sFileName;
}

void FileIcon::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // The attribute path asks for a file's icon; a folder icon needs a direct SetFileInfo call
    // with bFolder set.
    if (pstrName != nullptr && wcscmp(pstrName, L"filename") == 0) {
        (void)SetFileInfo(pstrValue, false);
        return;
    }
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

RECT FileIcon::IconRect() const
{
    const int nSize = Scale(kIconSize);
    // Centres the icon vertically: at 96 dpi a control from 10 to 58 gives 10 + (48 - 32) / 2 =
    // 18. In a control lower than the icon the offset turns negative and the icon sticks out above
    // and below.
    const int nTop = m_rcItem.top + (m_rcItem.bottom - m_rcItem.top - nSize) / 2;
    const int nLeft = m_rcItem.left + Scale(GetTextPadding().left);
    return RECT{nLeft, nTop, nLeft + nSize, nTop + nSize};
}

void FileIcon::PaintStatusImage(HDC hDC)
{
    CLabelUI::PaintStatusImage(hDC);
    if (!m_hIcon) return;
    const RECT rc = IconRect();
    ::DrawIconEx(hDC, rc.left, rc.top, m_hIcon.Get(), rc.right - rc.left, rc.bottom - rc.top,
                 0, nullptr, DI_NORMAL);
}

void FileIcon::PaintText(HDC hDC)
{
    if (!m_hIcon) {
        CLabelUI::PaintText(hDC);
        return;
    }
    // The text starts right of the icon (skin lengths: the label scales them).
    DrawLabelText(hDC, LabelTextColor(), kIconSize + kIconGap);
}

} // namespace CustomUI
