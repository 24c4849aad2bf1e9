#pragma once
#include "CustomUI/CustomUIApi.h"
#include "DuiLib/UIlib.h"
#include "UniqueHandle.h"

namespace CustomUI {

// A label that shows the system's large icon for a file name's type at its left and its
// text (markup when showhtml is on) to the right of the icon. The file need not exist.
class CUSTOMUI_API FileIcon : public DuiLib::CLabelUI {
public:
    FileIcon();
    ~FileIcon() override;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    // bFolder asks for the folder icon instead of the type of the name's extension. An empty
    // or null name clears the icon. Answers whether an icon is shown.
    bool SetFileInfo(LPCTSTR pstrFileName, bool bFolder);
    HICON GetIcon() const;
    const DuiLib::CDuiString& GetFileName() const;

    // "filename" in a skin shows that name's icon.
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    RECT IconRect() const;

    DuiLib::CDuiString m_sFileName;
    Handles::unique_hicon m_hIcon;
};

} // namespace CustomUI
