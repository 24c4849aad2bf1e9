// The sample store's program patch: a harmless program that says what it is. The demo opens
// it to show the question the plug-in asks before it runs a downloaded program without a
// valid signature.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    ::MessageBoxW(nullptr, L"这是示例存储中的补丁程序，它不会更改任何内容。", L"申报客户端补丁", MB_OK | MB_ICONINFORMATION);
    return 0;
}
