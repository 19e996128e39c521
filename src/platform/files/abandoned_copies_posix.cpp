#include "platform/files/private/abandoned_copies_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/private/hidden_name_posix.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

namespace {

bool hold_copy_lock(int fd) {
  return retry_interrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int lock_new_copy(int dir_fd, const char* name, int fd) {
  int lock_fd = -1;
  if (name == nullptr) {
    const std::string writer_path = "/proc/self/fd/" + std::to_string(fd);
    lock_fd = retry_interrupted([&] { return ::open(writer_path.c_str(), O_RDONLY | O_CLOEXEC); });
  } else {
    lock_fd = retry_interrupted(
        [&] { return ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
  }
  if (lock_fd < 0) {
    return -1;
  }
  struct stat made {};
  struct stat locked {};
  int refused = 0;
  if (!hold_copy_lock(lock_fd)) {
    refused = errno;
  } else if (fstat(fd, &made) != 0 || fstat(lock_fd, &locked) != 0) {
    refused = errno;
  } else if (!same_file(made, locked)) {
    // The name went to another file between our create and our open.
    refused = EWOULDBLOCK;
  } else {
    return lock_fd;
  }
  ::close(lock_fd);
  errno = refused;
  return -1;
}

void remove_abandoned_copies(int dir_fd, const std::string& base) {
  // The names first, then each looked at: readdir is not disturbed by the
  // removals.
  std::vector<std::string> names;
  {
    const int listing = retry_interrupted(
        [&] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (dir == nullptr) {
      if (listing >= 0) {
        ::close(listing);
      }
      return;
    }
    while (const dirent* entry = readdir(dir)) {
      if (is_hidden_name_of(entry->d_name, base)) {
        names.emplace_back(entry->d_name);
      }
    }
    closedir(dir);
  }
  for (const std::string& name : names) {
    const int fd = retry_interrupted([&] {
      return ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    });
    if (fd < 0) {
      continue;
    }
    struct stat held {};
    struct stat named {};
    // Locked, it is still the file of that name (the lock keeps its writer
    // from renaming it away), so the name is what goes.  Our own copies are
    // made by our uid: one of another user's, in a folder we share with them,
    // is theirs however it is named.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        hold_copy_lock(fd) && fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(named, held)) {
      unlinkat(dir_fd, name.c_str(), 0);
    }
    ::close(fd);
  }
}

}  // namespace zam::platform
