#pragma once
// Everything a client of CustomUI.dll uses.
#include "CustomUI/CControlConstructor.h"
#include "CustomUI/CFileDialog.h"
#include "CustomUI/CFormContainer.h"
#include "CustomUI/FileIcon.h"
#include "CustomUI/ListHorizontalElement.h"
#include "CustomUI/MultipleText.h"
