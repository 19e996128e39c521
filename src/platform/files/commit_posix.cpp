#include "platform/files/private/commit_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/hidden_name_posix.h"
#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

// Hidden names tried before giving up, should each be taken already.
constexpr int max_name_tries = 10;

// Links the file in under a hidden name and renames that over base: 0, or
// the errno of the step that failed.
int link_and_rename(int dir_fd, int fd, const std::string& base) {
  const std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
  int reason = EEXIST;
  for (int attempt = 0; attempt < max_name_tries && reason == EEXIST; ++attempt) {
    const std::string name = hidden_name(base);
    if (linkat(AT_FDCWD, fd_path.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      reason = errno;
      continue;
    }
    if (renameat(dir_fd, name.c_str(), dir_fd, base.c_str()) != 0) {
      reason = errno;
      unlinkat(dir_fd, name.c_str(), 0);
      continue;
    }
    return 0;
  }
  return reason;
}

}  // namespace

int link_into_place(int dir_fd, int& fd, const std::string& base, bool replacing) {
  // The writing descriptor is closed before the file has a name.  The one
  // kept is a path descriptor, which needs no permission to read the file:
  // a file of mode 0200 is replaced like any other.
  int kept = -1;
  {
    const std::string writer_path = "/proc/self/fd/" + std::to_string(fd);
    kept = retry_interrupted([&] { return ::open(writer_path.c_str(), O_PATH | O_CLOEXEC); });
  }
  if (kept < 0) {
    return errno;
  }
  const int writer = fd;
  fd = kept;
  if (::close(writer) != 0) {
    return errno;
  }
  if (!replacing) {
    // Someone may have taken the name meanwhile; then it is replaced.
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, fd_path.c_str(), dir_fd, base.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    if (errno != EEXIST) {
      return errno;
    }
  }
  return link_and_rename(dir_fd, fd, base);
}

}  // namespace zam::platform
