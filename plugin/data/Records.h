#pragma once
// Every record shared with the channel service.
#include "data/CActivityInfo.h"
#include "data/CDownLoadFileInfo.h"
#include "data/CFeedBackFileInfo.h"
#include "data/CFeedBackInfo.h"
#include "data/CFileInfo.h"
#include "data/CFormFileInfo.h"
#include "data/CRequirement.h"
#include "data/CUploadFileInfo.h"
#include "data/CUploadHistoryInfo.h"
