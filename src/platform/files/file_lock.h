// A lock that keeps two read, modify and write cycles of one file apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/file.h"

namespace zam::platform {

// An exclusive lock on an existing file, for a read, modify and write that
// replaces it.  The lock is taken on the file that the path names once it is
// granted: a writer that renamed a new file over the path meanwhile has
// replaced the file we waited for, so the new one is locked instead.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Waits for the lock, within the run's limit for waits (wait_deadline.h).
  // False with error ("path: reason") when the file cannot be opened or
  // locked, or another held it past that limit.
  bool lock(const std::string& host_path);
  void unlock();
  // The file that is locked; nullopt when none is.
  std::optional<FileIdentity> identity() const;
  const std::string& error() const {
    return error_;
  }

 private:
  // What holds the lock: a descriptor (POSIX) or a handle (Windows).
  std::intptr_t held_ = -1;
  std::string error_;
};

}  // namespace zam::platform
