/*
 * Joins folder and name, adding a backslash only if folder lacks a separator; an empty folder
 * gives an empty path.
 */
#include "BaseLib/BaseLib.h"

BaseLib::CTString JoinPath(const wchar_t* folder, const wchar_t* name)
{
    BaseLib::CTString path;
    if (!folder || !*folder) return path;
    path = folder;
    const wchar_t last = path.GetAt(path.GetLength() - 1);
    if (last != L'\\' && last != L'/') path += L'\\';
    if (name) path += name;
    return path;
}
