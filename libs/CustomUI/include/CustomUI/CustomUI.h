#pragma once
// Everything a client of CustomUI.dll uses.
#include "CustomUI/CControlConstructor.h"
#include "CustomUI/FileIcon.h"
#include "CustomUI/ListHorizontalElement.h"
#include "CustomUI/MultipleText.h"

// FIXME: CustomUI::CFileDialog (open-file dialog with a choice hook, CustomUI::FileDlgEvent)
// and CFormContainer (the form editor container, IExtCallBack) come with the upload and
// form work.
