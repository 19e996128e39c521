#include <windows.h>

#include <vector>

#include "platform/files/private/locate_program_file.h"
#include "platform/files/replaced_file_win32.h"
#include "platform/files/wide_path_win32.h"

namespace zam::platform {

namespace {

// Long paths may exceed MAX_PATH; the buffer grows until the name fits.
constexpr DWORD largest_path_chars = 32768;

}  // namespace

namespace {

// The running program's path, or empty when the system cannot tell.
std::string module_file_name() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (n == 0) {
      return {};
    }
    if (n < size) {
      return narrow_path(std::wstring(buffer.data(), n));
    }
    if (size >= largest_path_chars) {
      return {};
    }
    buffer.resize(size * 2);
  }
}

}  // namespace

void remove_old_program_images() {
  const std::string path = module_file_name();
  if (!path.empty()) {
    remove_replaced_images(path);
  }
}

// The image is left closed: a descriptor of ours on it would keep a save from
// moving the running image aside (replaced_file_win32.h), so the settings are
// read through the path.
ProgramFile locate_program_file(const char* argv0, File&) {
  ProgramFile found;
  found.path = module_file_name();
  if (found.path.empty()) {
    found.path = argv0 != nullptr ? std::string(argv0) : std::string();
  } else {
    remove_replaced_images(found.path);
  }
  return found;
}

}  // namespace zam::platform
