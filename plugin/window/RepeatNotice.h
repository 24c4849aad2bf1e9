#pragma once
// The red notice with its button that a page shows once everything is done and doing it
// again is allowed ("如需重复上传，请点击" with "重新选择" on the upload page).
#include "DuiLib/UIlib.h"

// Empties pHolder, shows it and fills it with the sentence (red, font 2) and the button
// (named pstrButtonName, font 3, 80 wide, the report images), whose input events go to
// onButton.
void ShowRepeatNotice(DuiLib::CHorizontalLayoutUI* pHolder, LPCTSTR pstrText, LPCTSTR pstrButtonText,
                      LPCTSTR pstrButtonName, const DuiLib::CDelegateBase& onButton);
