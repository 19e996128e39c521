// Writing a few bytes into a file in place, on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/files/system_error_text.h"
#include "platform/files/write_in_place.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

bool write_in_place(File& file, long offset, std::string_view bytes, std::string& error) {
  const std::string& host_path = file.path();
  const int fd = file.descriptor();
  if (offset < 0 || fd < 0) {
    error = system_error_text(host_path, offset < 0 ? EINVAL : EBADF);
    return false;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
  const bool have_times = GetFileTime(handle, &created, &accessed, &written) != 0;
  bool ok = _lseeki64(fd, offset, SEEK_SET) == offset && write_all(fd, bytes.data(), bytes.size());
  if (!ok) {
    error = system_error_text(host_path, errno);
  }
  if (ok && have_times) {
    SetFileTime(handle, nullptr, &accessed, &written);
  }
  if (ok && _commit(fd) != 0) {
    error = system_error_text(host_path, errno);
    ok = false;
  }
  return ok;
}

}  // namespace zam::platform
