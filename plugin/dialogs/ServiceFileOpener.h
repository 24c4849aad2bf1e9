#pragma once
// The one way a file that came from the channel service is opened. Opening it is the user's
// wish, but a downloaded program is not run unchecked: where the system has its attachment
// services they decide and ask as they do for a browser's downloads; elsewhere a program or
// script without a valid signature runs only after the user has confirmed in our box.
#include "window/ModalOwner.h"

// True for a name from the service that may be joined to a folder, fetched into it and
// opened from it: a plain leaf name no longer than any file system stores.
[[nodiscard]] bool IsServiceFileName(const wchar_t* pstrName);

// True for the types the shell runs as programs or scripts rather than showing them as
// documents, judged by the name's extension (any letter case).
[[nodiscard]] bool IsRunnableFileType(const wchar_t* pstrName);

// True when the file at pstrPath carries a valid Authenticode signature.
[[nodiscard]] bool HasValidSignature(const wchar_t* pstrPath);

// Opens pstrName in pstrFolder with the shell's "open" verb, working folder pstrFolder; a
// question it asks is owned by owner. Nothing opens when the name is not a plain leaf name,
// the folder is empty or the owner may show nothing more. True when the shell started it;
// false when it was refused, declined by the user or failed to start.
[[nodiscard]] bool OpenServiceFile(const wchar_t* pstrFolder, const wchar_t* pstrName,
                                   const CModalOwner& owner = CModalOwner());
