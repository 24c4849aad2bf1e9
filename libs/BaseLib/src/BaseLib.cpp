/*
 * Windows helpers for starting threads, finding module folders, cutting up paths and texts,
 * looking up files and letting the user pick a folder. They keep no shared state, so each call
 * stands on its own. Picking a folder tries the item dialog first and turns to the older browse
 * dialog only when the first cannot be created; both hand their choice back in a string that is
 * copied to the caller's buffer last. GetDllPath, Split and OpenSelPathDialog catch exceptions
 * themselves, so running out of memory shows as an empty, partial or false result.
 */
#include "BaseLib/BaseLib.h"
#include "ModulePath.h"
#include "UniqueHandle.h"

#include <windows.h>
#include <objbase.h>
#include <process.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <memory>
#include <vector>

using BaseLib::CTString;

namespace {

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

struct CoTaskMemFreer {
    void operator()(void* p) const noexcept { CoTaskMemFree(p); }
};
template <typename T>
using CoTaskMemPtr = std::unique_ptr<T, CoTaskMemFreer>;

// Unavailable means no dialog could be created and is the one result that leads to the older
// dialog. Later failures count as Cancelled, so the user is not asked twice.
enum class PickResult { Chosen, Cancelled, Unavailable };

PickResult PickWithItemDialog(HWND owner, const wchar_t* startFolder, const wchar_t* title, CTString& chosen)
{
    Handles::com_ptr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.Put()))) || !dialog) {
        return PickResult::Unavailable;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) options = 0;
    // FOS_NOCHANGEDIR: other threads resolve relative paths against the current directory.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    // A start folder that cannot be resolved is ignored, and the dialog opens at its own default
    // place.
    if (startFolder && *startFolder) {
        Handles::com_ptr<IShellItem> startItem;
        if (SUCCEEDED(SHCreateItemFromParsingName(startFolder, nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(startItem.Put()))) && startItem) {
            dialog->SetFolder(startItem.Get());
        }
    }
    if (title) dialog->SetTitle(title);
    if (FAILED(dialog->Show(owner))) return PickResult::Cancelled;
    Handles::com_ptr<IShellItem> resultItem;
    if (FAILED(dialog->GetResult(resultItem.Put())) || !resultItem) return PickResult::Cancelled;
    PWSTR name = nullptr;
    if (FAILED(resultItem->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return PickResult::Cancelled;
    // The text comes from the COM task allocator; this owner frees it even if the assignment below
    // throws.
    CoTaskMemPtr<wchar_t> nameOwner(name);
    chosen = name;
    return chosen.IsEmpty() ? PickResult::Cancelled : PickResult::Chosen;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // The selection can be sent only once the dialog's window exists. TRUE tells it that data is a
    // path text and not an item list.
    if (message == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

PickResult PickWithBrowseDialog(HWND owner, const wchar_t* startFolder, const wchar_t* title, CTString& chosen)
{
    // The shell expects room for MAX_PATH characters here; the full path is taken from the item
    // list further down.
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder && *startFolder ? startFolder : nullptr);
    CoTaskMemPtr<ITEMIDLIST> list(SHBrowseForFolderW(&info));
    if (!list) return PickResult::Cancelled;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(list.get(), path) || !path[0]) return PickResult::Cancelled;
    chosen = path;
    return PickResult::Chosen;
}

// The list takes the pointer over only when Add succeeds; otherwise part still owns the string and
// deletes it. A length of -1 takes the text up to its NUL.
void AddPart(BaseLib::CList<CTString>& parts, const wchar_t* text, int length)
{
    std::unique_ptr<CTString> part(new CTString(text, length));
    if (parts.Add(part.get())) (void)part.release();
}

} // namespace

HANDLE ST_CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                       LPVOID parameter, DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // DWORD WINAPI (LPVOID) and unsigned __stdcall (void*) are the same call on Windows.
    auto entry = reinterpret_cast<_beginthreadex_proc_type>(reinterpret_cast<void (*)()>(start));
    // Starting through the C runtime lets it set up its per-thread data. Failure returns 0, which
    // becomes a null handle; on success the caller must close the handle.
    uintptr_t handle = _beginthreadex(security, static_cast<unsigned>(stackSize), entry, parameter,
                                      creationFlags, reinterpret_cast<unsigned*>(threadId));
    return reinterpret_cast<HANDLE>(handle);
}

CTString GetDllPath(const wchar_t* moduleName)
{
    try {
        // GetModuleHandleW takes no reference, so there is nothing to free.
        HMODULE module = moduleName && *moduleName ? GetModuleHandleW(moduleName) : nullptr;
        CTString path = Handles::ModuleFileName(module).c_str();
        if (path.IsEmpty() && module) path = Handles::ModuleFileName(nullptr).c_str();
        // The result keeps its trailing backslash: C:\App\x.dll gives C:\App\. Without a backslash
        // ReverseFind returns -1, so Left(0) gives an empty text.
        return path.Left(path.ReverseFind(L'\\') + 1);
    } catch (...) {
        return CTString();
    }
}

// Writes the folder part of path, without trailing separators except at a root: C:\a\b.txt gives
// C:\a, and C:\b.txt gives C:\. The buffers must not overlap, because folder is cleared before
// path is read.
bool GetFilePath(const wchar_t* path, wchar_t* folder, int size)
{
    if (!folder || size <= 0) return false;
    folder[0] = L'\0';
    if (!path) return false;
    int cut = -1;
    for (int i = 0; path[i]; ++i) {
        if (IsSeparator(path[i])) cut = i;
    }
    if (cut < 0) return false;
    int end = cut;
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    // A root keeps its separator: "C:" alone would mean the drive's current directory.
    if (end == 0) end = cut + 1;
    else if (end == 2 && path[1] == L':') end = 3;
    // The NUL needs a place too. A folder that does not fit is refused, not cut short, and the
    // buffer stays empty.
    if (end + 1 > size) return false;
    wmemcpy(folder, path, static_cast<size_t>(end));
    folder[end] = L'\0';
    return true;
}

// Returns -1 for an empty path, a directory or a failed query, so 0 always means an empty file.
__int64 QueryFileSize(const wchar_t* path)
{
    if (!path || !*path) return -1;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 0 give 4294967296.
    return static_cast<__int64>((static_cast<unsigned __int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// True for folders as well as files.
bool IsPathFind(const wchar_t* path)
{
    return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Appends to parts without clearing it. Empty pieces are kept: "a,,b" gives "a", "" and "b", and
// "a," gives "a" and "". An empty text adds nothing.
void Split(const wchar_t* text, const wchar_t* separator, BaseLib::CList<CTString>& parts)
{
    if (!text || !*text) return;
    try {
        size_t separatorLength = separator ? wcslen(separator) : 0;
        // wcsstr finds an empty separator at every position, so the loop below would never end.
        if (separatorLength == 0) {
            AddPart(parts, text, -1);
            return;
        }
        const wchar_t* start = text;
        for (const wchar_t* hit = wcsstr(start, separator); hit; hit = wcsstr(start, separator)) {
            AddPart(parts, start, static_cast<int>(hit - start));
            start = hit + separatorLength;
        }
        AddPart(parts, start, -1);
    } catch (...) {
        // Out of memory: the parts found so far stay.
    }
}

// folder must have room for MAX_PATH characters, and is left untouched when the result is false.
bool OpenSelPathDialog(wchar_t* folder, HWND owner, const wchar_t* startFolder, const wchar_t* title)
{
    if (!folder) return false;
    try {
        // The dialogs' COM objects live inside the two pick functions, so they are released before
        // this apartment ends.
        Handles::com_apartment com;
        if (!com.Usable()) return false;
        CTString chosen;
        PickResult result = PickWithItemDialog(owner, startFolder, title, chosen);
        if (result == PickResult::Unavailable) result = PickWithBrowseDialog(owner, startFolder, title, chosen);
        // A cut-off path would name some other folder.
        if (result != PickResult::Chosen || chosen.GetLength() >= MAX_PATH) return false;
        wmemcpy(folder, chosen.GetData(), static_cast<size_t>(chosen.GetLength()) + 1);
        return true;
    } catch (...) {
        return false;
    }
}
