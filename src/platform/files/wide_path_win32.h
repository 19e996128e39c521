// Text at the Win32 boundary.  The program's host paths are byte strings:
// UTF-8 where they are valid UTF-8 (what the system gives back, such as the
// program's own path), else code page 437 bytes from GT's files and the
// settings, which are read as such.
#pragma once

#include <windows.h>

#include <string>

namespace zam::platform {

// path for the wide Win32 functions.  A path too long for the system's
// usual limit (MAX_PATH) comes in the \\?\ form, made full, so that every
// file takes one rule of length, the system's own of 32,767 characters.
std::wstring wide_path(const std::string& path);
std::string narrow_path(const std::wstring& path);

// "path: reason" for a Win32 error code, in the system's words.
std::string win32_error_text(const std::string& path, DWORD error);

}  // namespace zam::platform
