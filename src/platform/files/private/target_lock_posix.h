// One writer at a time for each existing file.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zam::platform {

enum class TargetLock {
  locked,  // *fd holds the lock, *st is the file's
  gone,    // no file of that name (any more): nothing to lock
  other,   // not a regular file (any more): not locked
  failed,  // error says why
};

// Takes an exclusive lock (flock) on the regular file that base names in the
// directory open as dir_fd, as FileLock does, waiting up to wait_ms (or
// run_waits_left, private/lock_wait_posix.h) for another writer to let go.
// The lock is on the file that the name names once it is granted: a writer
// that renamed a new file over it meanwhile has replaced the one we waited
// for, so the new one is locked instead.  shown: the path to name in error.
TargetLock lock_target(int dir_fd,
                       const std::string& base,
                       const std::string& shown,
                       int wait_ms,
                       int* fd,
                       struct stat* st,
                       std::string& error);

}  // namespace zam::platform
