// The first look a SafeWriter takes at its target on Windows: what the name
// is and what the file has, from which the route is chosen (write_route.h).
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/files/private/safe_writer_win32.h"
#include "platform/files/system_error_text.h"
#include "platform/files/wide_path_win32.h"

namespace zam::platform {
namespace {

// How many names the file has; 1 when that cannot be told.
unsigned hard_links_of(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return 1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known && info.nNumberOfLinks > 0 ? static_cast<unsigned>(info.nNumberOfLinks) : 1;
}

}  // namespace

bool WindowsWriter::examine(const std::string& target, ReplaceFacts& facts, std::string& error) {
  target_ = target;
  const std::wstring wide_target = wide_path(target_);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(wide_target.c_str(), GetFileExInfoStandard, &data) == 0) {
    attribute_error_ = GetLastError();
    // A device (NUL, a printer port) takes the bytes as they come.
    facts.special =
        attribute_error_ != ERROR_FILE_NOT_FOUND && attribute_error_ != ERROR_PATH_NOT_FOUND;
    return true;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = system_error_text(target_, EISDIR);
    return false;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = system_error_text(target_, EACCES);
    return false;
  }
  have_original_ = true;
  original_ = data;
  facts.target_exists = true;
  facts.links = hard_links_of(wide_target);
  // ReplaceFileW gives the new file the target's attributes and security.
  return true;
}

}  // namespace zam::platform
