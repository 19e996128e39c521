#include "platform/files/private/replacement_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/abandoned_copies_posix.h"
#include "platform/files/private/hidden_name_posix.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {
namespace {

// Hidden names tried before giving up, should each be taken already.
constexpr int max_name_tries = 100;

bool make_unnamed_file(int dir_fd, ReplacementFile& file) {
  // Linked in at commit through /proc/self/fd.
  if (access("/proc/self/fd", X_OK) != 0) {
    return false;
  }
  file.fd = retry_interrupted(
      [&] { return ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
  if (file.fd < 0) {
    return false;
  }
  file.lock_fd = lock_new_copy(dir_fd, nullptr, file.fd);
  if (file.lock_fd < 0) {
    ::close(file.fd);
    file.fd = -1;
    return false;
  }
  file.unnamed = true;
  return true;
}

// Removes name, which we made as fd, unless another file has taken it.
void remove_own_name(int dir_fd, const std::string& name, int fd) {
  struct stat made {};
  struct stat named {};
  if (fstat(fd, &made) == 0 && fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      made.st_dev == named.st_dev && made.st_ino == named.st_ino) {
    unlinkat(dir_fd, name.c_str(), 0);
  }
}

bool make_hidden_file(int dir_fd, const std::string& base, ReplacementFile& file) {
  // Signals wait while the name is made and registered, so that a fatal one
  // always finds it in the registry and removes it.
  block_signals();
  for (int attempt = 0; attempt < max_name_tries && file.fd < 0; ++attempt) {
    const std::string name = hidden_name(base);
    file.fd = retry_interrupted([&] {
      return ::openat(dir_fd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    });
    if (file.fd >= 0) {
      file.lock_fd = lock_new_copy(dir_fd, name.c_str(), file.fd);
      if (file.lock_fd >= 0) {
        file.name = name;
        file.temporary_slot = register_temporary_file(dir_fd, name);
        break;
      }
      // A writer that found the name before we locked it takes it for
      // abandoned and removes it: we make another.  Any other failure (no
      // descriptor left for the lock) is ours to clear up, and ends the tries.
      const int refused = errno;
      remove_own_name(dir_fd, name, file.fd);
      ::close(file.fd);
      file.fd = -1;
      errno = refused;
      if (refused != EWOULDBLOCK) {
        break;
      }
      errno = EEXIST;
    } else if (errno != EEXIST) {
      break;
    }
  }
  const int err = errno;
  unblock_signals();
  errno = err;
  return file.fd >= 0;
}

}  // namespace

bool make_replacement_file(int dir_fd, const std::string& base, ReplacementFile& file) {
  return make_unnamed_file(dir_fd, file) || make_hidden_file(dir_fd, base, file);
}

void remove_replacement_file(int dir_fd, ReplacementFile& file) {
  if (file.fd >= 0) {
    ::close(file.fd);
    file.fd = -1;
  }
  if (!file.name.empty()) {
    block_signals();
    unlinkat(dir_fd, file.name.c_str(), 0);
    forget_replacement_name(file);
    unblock_signals();
  }
  if (file.lock_fd >= 0) {
    ::close(file.lock_fd);
    file.lock_fd = -1;
  }
  file.unnamed = false;
}

void forget_replacement_name(ReplacementFile& file) {
  file.name.clear();
  forget_temporary_file(file.temporary_slot);
  file.temporary_slot = -1;
}

}  // namespace zam::platform
