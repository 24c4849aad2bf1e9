#pragma once
// Free helpers of the base library.
#include "BaseLib/BaseLibApi.h"
#include "BaseLib/CList.h"
#include "BaseLib/CTString.h"
#include <windows.h>

// CreateThread's signature; starts the thread through the CRT so it may use the CRT safely.
BASELIB_API HANDLE ST_CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                                   LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                   DWORD creationFlags, LPDWORD threadId);

// Folder of the loaded module with that file name (for example L"Quillbox.dll"), with a
// trailing backslash, so both L"/skin/x.xml" and L"skin/x.xml" may follow it directly.
// A null or unknown name gives the folder of the process's executable.
BASELIB_API BaseLib::CTString GetDllPath(const wchar_t* moduleName);

// The folder part of path (no trailing separator) into folder (size characters).
// False when the path has no folder part or the buffer is too small.
BASELIB_API bool GetFilePath(const wchar_t* path, wchar_t* folder, int size);

// Size of the file in bytes; negative when it cannot be determined (missing, a folder,
// no access).
BASELIB_API __int64 QueryFileSize(const wchar_t* path);

// The folder followed by the name: directly when the folder ends with a backslash or a
// slash, else with a backslash between them; empty when the folder is null or empty (no name
// is ever taken as a path of its own). A null name counts as empty.
BASELIB_API BaseLib::CTString JoinPath(const wchar_t* folder, const wchar_t* name);

// True when a file or folder exists at path.
BASELIB_API bool IsPathFind(const wchar_t* path);

// Splits text at every occurrence of separator into parts (appended, in order, untrimmed).
// Empty pieces are kept; an empty text gives no parts.
BASELIB_API void Split(const wchar_t* text, const wchar_t* separator,
                       BaseLib::CList<BaseLib::CTString>& parts);

// The system's folder picker. On true, folder (260 characters) holds the chosen folder.
BASELIB_API bool OpenSelPathDialog(wchar_t* folder, HWND owner, const wchar_t* startFolder,
                                   const wchar_t* title);

// True for a plain file name that may be joined to a folder: not empty, no \ / : or any of
// <>"|?*, no control characters, no trailing dot or space (so not . or ..), and not a
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension).
[[nodiscard]] BASELIB_API bool IsPlainLeafName(const wchar_t* name);
// A path that stays inside the folder it is joined to: plain leaf names (as above) parted by
// "\" or "/"; no drive, root, "..", empty part or stream.
[[nodiscard]] BASELIB_API bool IsPlainRelativePath(const wchar_t* path);
