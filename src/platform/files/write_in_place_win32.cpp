// Writing a few bytes into a file in place, on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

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
  // What the write overwrites, so that one that fails part-way (a full disk
  // as the file grows) leaves the file as it was.
  const long long old_size = _filelengthi64(fd);
  std::string old_bytes;
  if (old_size > offset) {
    old_bytes.resize(static_cast<std::size_t>(
        std::min<long long>(old_size - offset, static_cast<long long>(bytes.size()))));
  }
  const bool kept = old_size >= 0 && file.read_at(old_bytes.data(), old_bytes.size(), offset) ==
                                         static_cast<long>(old_bytes.size());
  bool ok = _lseeki64(fd, offset, SEEK_SET) == offset && write_all(fd, bytes.data(), bytes.size());
  if (!ok) {
    error = system_error_text(host_path, errno);
    if (kept && _lseeki64(fd, offset, SEEK_SET) == offset &&
        write_all(fd, old_bytes.data(), old_bytes.size())) {
      _chsize_s(fd, old_size);
    }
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
