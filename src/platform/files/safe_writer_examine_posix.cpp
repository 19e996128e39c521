// The first look a SafeWriter takes at its target on POSIX: what the name is
// and what the file has, from which the route is chosen (write_route.h).  A
// regular file is locked first, unless its caller holds the lock, so that
// another writer cannot change what is seen.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/files/private/abandoned_copies_posix.h"
#include "platform/files/private/lock_wait_posix.h"
#include "platform/files/private/protected_files_posix.h"
#include "platform/files/private/safe_writer_posix.h"
#include "platform/files/private/target_lock_posix.h"
#include "platform/files/private/write_permission_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {
namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PosixWriter::examine(const std::string& target, ReplaceFacts& facts, std::string& error) {
  install_fatal_signal_handlers();
  target_ = target;
  base_ = base_name_of(target);
  directory_ = directory_of(target);
  // Everything from here on is done relative to the directory, so that no
  // link planted in the path meanwhile can send the writes elsewhere.
  dir_fd_ = retry_interrupted(
      [&] { return ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dir_fd_ < 0) {
    error = system_error_text(directory_, errno);
    return false;
  }
  remove_abandoned_copies(dir_fd_, base_);
  struct stat st {};
  if (fstatat(dir_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      error = system_error_text(target_, errno);
      return false;
    }
    return true;
  }
  if ((S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) &&
      !may_write_in_folder(dir_fd_, st, target_, error)) {
    return false;
  }
  if (S_ISREG(st.st_mode) && !options_.target_locked_by_caller) {
    // Another writer may be at it: what it is, is looked at once the lock
    // is ours.
    switch (lock_target(dir_fd_, base_, target_, run_waits_left, &target_lock_fd_, &st, error)) {
      case TargetLock::locked:
        break;
      case TargetLock::gone:
        return true;
      case TargetLock::other:
        error = target_ + ": changed while being opened";
        return false;
      case TargetLock::failed:
        return false;
    }
    if (!may_write_in_folder(dir_fd_, st, target_, error)) {
      return false;
    }
  }
  if (S_ISLNK(st.st_mode)) {
    error = target_ + ": became a symbolic link while being opened";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = system_error_text(target_, EISDIR);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    facts.special = true;
    fifo_ = S_ISFIFO(st.st_mode);
    return true;
  }
  if (!mode_allows_write(st)) {
    error = system_error_text(target_, EACCES);
    return false;
  }
  have_original_ = true;
  original_ = st;
  facts.target_exists = true;
  facts.links = static_cast<unsigned>(st.st_nlink);
  return true;
}

}  // namespace zam::platform
