// FileLock on POSIX: flock on a read-only descriptor, waited for boundedly.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_lock.h"
#include "platform/files/private/lock_wait_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

bool FileLock::lock(const std::string& host_path) {
  unlock();
  error_.clear();
  for (;;) {
    int fd = -1;
    fd = retry_interrupted(
        [&] { return ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) {
      error_ = system_error_text(host_path, errno);
      return false;
    }
    // Bounded, as every wait of a run: a reader's shared lock would
    // otherwise hold a save for as long as the reader likes.
    int wait_ms = run_waits_left;
    const int refused = lock_within(fd, wait_ms);
    if (refused == EWOULDBLOCK) {
      error_ = held_lock_text(host_path, fd, wait_ms);
      ::close(fd);
      return false;
    }
    if (refused != 0) {
      error_ = system_error_text(host_path, refused);
      ::close(fd);
      return false;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(host_path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      held_ = fd;
      return true;
    }
    // Replaced while we waited: lock the file that is there now.
    ::close(fd);
  }
}

std::optional<FileIdentity> FileLock::identity() const {
  struct stat held {};
  if (held_ < 0 || fstat(static_cast<int>(held_), &held) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<unsigned long long>(held.st_dev),
                      static_cast<unsigned long long>(held.st_ino)};
}

void FileLock::unlock() {
  if (held_ >= 0) {
    ::close(static_cast<int>(held_));
    // Makes a second unlock, such as the destructor's, do nothing instead of closing a number that
    // may have been reused.
    held_ = -1;
  }
}

}  // namespace zam::platform
