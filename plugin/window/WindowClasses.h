#pragma once
// The class names of the plug-in's windows: the windows register them, and whoever looks for
// one of the windows from outside (the host, tests, benchmarks) finds it by its name here.
constexpr wchar_t kDetailWindowClass[] = L"Business Activity Detail Window";
constexpr wchar_t kProgressWindowClass[] = L"Progress Detail Window";
constexpr wchar_t kFileMessageBoxClass[] = L"File Message Box";
constexpr wchar_t kFormWindowClass[] = L"DuiMainFrame";
