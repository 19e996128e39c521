/*
 * Makes a host path absolute and puts into words what stands in the way of writing to it. Both
 * jobs look only at the path and at file attributes; no file is opened or created here. Paths pass
 * through wide_path first, because the W calls take UTF-16. The folder is checked before the file,
 * so that a missing folder is named as the cause.
 */
#include <windows.h>

#include <string>

#include "platform/files/wide_path_win32.h"
#include "platform/files/write_outlook.h"

namespace zam::platform {
namespace {

// A bare name gives ".", and "C:\a.txt" gives "C:\", its separator being at index 2 after the
// colon.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    return ".";
  }
  // "C:\" and "\" keep their separator: without it they name another place.
  if (slash == 0 || (slash == 2 && path[1] == ':')) {
    return path.substr(0, slash + 1);
  }
  return path.substr(0, slash);
}

}  // namespace

std::string absolute_host_path(const std::string& host_path) {
  const std::wstring wide = wide_path(host_path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return host_path;
  }
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // The first call's size counts the terminating null, this result does not: size or more means
  // that the path outgrew the buffer between the calls.
  if (got == 0 || got >= size) {
    return host_path;
  }
  full.resize(got);
  std::string narrow = narrow_path(full);
  // The long form that wide_path may add is the system's business.
  if (narrow.starts_with("\\\\?\\") && !host_path.starts_with("\\\\?\\")) {
    narrow.erase(0, 4);
  }
  return narrow;
}

std::string why_not_writable(const std::string& host_path) {
  const std::string folder = folder_of(host_path);
  const DWORD folder_attributes = GetFileAttributesW(wide_path(folder).c_str());
  if (folder_attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? "the folder " + folder + " does not exist"
               : win32_error_text(folder, error);
  }
  if ((folder_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return folder + " is not a folder";
  }
  const DWORD attributes = GetFileAttributesW(wide_path(host_path).c_str());
  // Having no attributes, as a file not yet created has none, counts as no obstacle.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return "";
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "it is a folder";
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return "the file is read-only";
  }
  return "";
}

}  // namespace zam::platform
