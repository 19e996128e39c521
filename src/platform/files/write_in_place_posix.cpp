// Writing a few bytes into a file in place, on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/system_error_text.h"
#include "platform/files/write_in_place.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error) {
  int fd = -1;
  fd = retry_interrupted([&] { return ::open(host_path.c_str(), O_WRONLY | O_CLOEXEC); });
  if (fd < 0) {
    error = system_error_text(host_path, errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    ok = false;
  }
  // The write drops set-id bits and file capabilities; they are put back.
  char capability[64];
  const ssize_t capability_size =
      fgetxattr(fd, "security.capability", capability, sizeof capability);
  ok = ok && lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
       write_all(fd, bytes.data(), bytes.size());
  if (ok && (st.st_mode & 06000) != 0) {
    ok = fchmod(fd, st.st_mode & 07777) == 0;
  }
  if (ok && capability_size > 0) {
    const int restored = fsetxattr(fd, "security.capability", capability,
                                   static_cast<std::size_t>(capability_size), 0);
    static_cast<void>(restored);  // where permitted
  }
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(fd, times) == 0 && fsync(fd) == 0;
  }
  if (!ok) {
    error = system_error_text(host_path, errno);
  }
  if (::close(fd) != 0 && ok) {
    error = system_error_text(host_path, errno);
    ok = false;
  }
  return ok;
}

}  // namespace zam::platform
