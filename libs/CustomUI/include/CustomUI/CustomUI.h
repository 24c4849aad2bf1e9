#pragma once
// Everything a client of CustomUI.dll uses.
#include "CustomUI/CControlConstructor.h"
#include "CustomUI/CFormContainer.h"
#include "CustomUI/FileIcon.h"
#include "CustomUI/ListHorizontalElement.h"
#include "CustomUI/MultipleText.h"

// FIXME: CustomUI::CFileDialog (open-file dialog with a choice hook, CustomUI::FileDlgEvent)
// comes with the upload work.
