// Writing a few bytes into a file in place, on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>

#include <cerrno>

#include "platform/files/system_error_text.h"
#include "platform/files/wide_path_win32.h"
#include "platform/files/write_in_place.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error) {
  int fd = -1;
  // _O_BINARY keeps an LF in bytes from going out as CR LF. Without _O_CREAT or _O_TRUNC, a
  // missing file is an error and an existing one keeps its other bytes.
  if (_wsopen_s(&fd, wide_path(host_path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                0) != 0) {
    error = system_error_text(host_path, errno);
    return false;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
  // Read before the write, which moves the written time. If this fails, the bytes are still
  // written and no times are put back.
  const bool have_times = GetFileTime(handle, &created, &accessed, &written) != 0;
  bool ok = _lseeki64(fd, offset, SEEK_SET) == offset && write_all(fd, bytes.data(), bytes.size());
  if (!ok) {
    error = system_error_text(host_path, errno);
  }
  if (ok && have_times) {
    // The null leaves the creation time alone.
    SetFileTime(handle, nullptr, &accessed, &written);
  }
  // A failed flush returns false although the bytes are already in the file.
  if (ok && _commit(fd) != 0) {
    error = system_error_text(host_path, errno);
    ok = false;
  }
  _close(fd);
  return ok;
}

}  // namespace zam::platform
