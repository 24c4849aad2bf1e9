#pragma once
// Where a module lives and how a library is loaded beside it: every module of ours asks
// these, so they are written once. Paths may be longer than MAX_PATH.
#include "UniqueHandle.h"
#include <string>
#include <vector>
#include <windows.h>

namespace Handles {

// True for "X:\..." and for "\\server\share\..." (also "\\?\..."): a path that names the
// same file whatever the current drive and directory are. "\x", "X:x" and "x" are not.
inline bool IsFullyQualifiedPath(const wchar_t* path)
{
    if (!path) return false;
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (separator(path[0])) return separator(path[1]) && path[2] != L'\0' && !separator(path[2]);
    const wchar_t drive = path[0];
    return ((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) && path[1] == L':' &&
           separator(path[2]);
}

// The full form of a path (relative parts resolved against the current directory), with a
// buffer of the size the system asks for, so deep folders beyond MAX_PATH work; empty when
// the system cannot make it full.
inline std::wstring FullPathOf(const std::wstring& path)
{
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
    return length > 0 && length < size ? std::wstring(buffer.data(), length) : std::wstring();
}

// Whether two paths name the same file as the file system compares names: both made full
// (the path itself where the system cannot), then compared ordinally with case ignored.
inline bool IsSamePath(const std::wstring& a, const std::wstring& b)
{
    std::wstring fullA = FullPathOf(a), fullB = FullPathOf(b);
    if (fullA.empty()) fullA = a;
    if (fullB.empty()) fullB = b;
    return ::CompareStringOrdinal(fullA.c_str(), static_cast<int>(fullA.size()), fullB.c_str(),
                                  static_cast<int>(fullB.size()), TRUE) == CSTR_EQUAL;
}

// The full path of the module's file (null: the process's executable), read with a buffer
// that grows until it fits; empty when the system cannot tell.
inline std::wstring ModuleFileName(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0) return std::wstring();
        if (length < size) return std::wstring(buffer.data(), length);
        if (size >= 0x10000) return std::wstring();   // beyond the longest path the system allows
        buffer.resize(static_cast<size_t>(size) * 2);
    }
}

// The folder of the module's file without a trailing separator, but a drive's root keeps
// its separator ("C:" alone would mean that drive's current directory); empty when unknown.
inline std::wstring ModuleFolder(HMODULE module)
{
    const std::wstring path = ModuleFileName(module);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0) return std::wstring();
    if (slash == 2 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, slash);
}

// The file called name beside the module's file; empty when the module's folder is unknown,
// so that a caller never ends up with "\name", which names the root of the current drive.
inline std::wstring ModuleSibling(HMODULE module, const wchar_t* name)
{
    std::wstring path = ModuleFolder(module);
    if (path.empty() || !name || !*name) return std::wstring();
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + name;
}

// The module whose code or data holds address, without taking a reference.
inline HMODULE ModuleOf(const void* address)
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module);
    return module;
}

// Loads the library at a fully qualified path; the libraries it needs are searched in its
// own folder first and the process's current directory is never changed. Anything else
// ("\x.dll" from an empty folder, a bare name) is refused with ERROR_INVALID_PARAMETER
// before the system searches anywhere.
inline unique_hmodule LoadLibraryBeside(const wchar_t* path)
{
    if (!IsFullyQualifiedPath(path)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return unique_hmodule();
    }
    unique_hmodule module(::LoadLibraryExW(path, nullptr,
                                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    // Systems without the search flags reject them; for a fully qualified path the altered
    // search path also looks in the library's folder first.
    if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER)
        module.Reset(::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    return module;
}

} // namespace Handles
