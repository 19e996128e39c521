#include "platform/files/private/target_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/lock_wait_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

// Any descriptor will do for the lock: a file that we may only write (mode
// 0200) is opened for writing, which neither truncates nor changes it.
int open_for_lock(int dir_fd, const std::string& base) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = retry_interrupted([&] { return ::openat(dir_fd, base.c_str(), O_RDONLY | flags); });
  if (fd < 0 && errno == EACCES) {
    fd = retry_interrupted([&] { return ::openat(dir_fd, base.c_str(), O_WRONLY | flags); });
  }
  return fd;
}

}  // namespace

TargetLock lock_target(int dir_fd,
                       const std::string& base,
                       const std::string& shown,
                       int wait_ms,
                       int* fd,
                       struct stat* st,
                       std::string& error) {
  for (;;) {
    const int held = open_for_lock(dir_fd, base);
    if (held < 0) {
      if (errno == ENOENT) {
        return TargetLock::gone;
      }
      // A FIFO opened for writing has no reader; a link is not ours to open.
      if (errno == ENXIO || errno == ELOOP) {
        return TargetLock::other;
      }
      error = system_error_text(shown, errno);
      return TargetLock::failed;
    }
    if (fstat(held, st) != 0) {
      error = system_error_text(shown, errno);
      ::close(held);
      return TargetLock::failed;
    }
    if (!S_ISREG(st->st_mode)) {
      ::close(held);
      return TargetLock::other;
    }
    // A file system that has no such locks (ENOLCK) is written unlocked, as
    // it always was.
    int allowed_ms = wait_ms;
    if (lock_within(held, allowed_ms) == EWOULDBLOCK) {
      error = held_lock_text(shown, held, allowed_ms);
      ::close(held);
      return TargetLock::failed;
    }
    struct stat named {};
    if (fstatat(dir_fd, base.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st->st_dev && named.st_ino == st->st_ino) {
      // The file as it is now that no other writer is at it.
      fstat(held, st);
      *fd = held;
      return TargetLock::locked;
    }
    // Replaced while we waited: lock the file that is there now.
    ::close(held);
  }
}

}  // namespace zam::platform
