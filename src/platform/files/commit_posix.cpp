#include "platform/files/private/commit_posix.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/hidden_name_posix.h"
#include "platform/process/fd_io.h"

// ThreadSanitizer takes a child that shares our memory for a fork and breaks
// on it, so a build for it links and renames in the process instead: the
// threads it checks are ours, not the child's two system calls.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZAM_COMMIT_IN_PROCESS 1
#endif
#endif

namespace zam::platform {
namespace {

// Hidden names tried before giving up, should each be taken already.
constexpr int max_name_tries = 10;
// CommitChild::result until the child has said what it did.
constexpr int result_unknown = -1;

// The commit child's whole world: it reads its arguments here, writes its
// result here and runs on this stack, all in the frame of the thread that
// waits for it.  It shares our memory (so that starting it copies no page
// tables, and no other thread of ours then takes copy-on-write faults), and
// touches nothing else of it.
struct CommitChild {
  const char* fd_path = nullptr;
  int dir_fd = -1;
  const char* name = nullptr;   // the hidden name it is linked in under
  const char* base = nullptr;   // the target's name, which it is renamed to
  int result = result_unknown;  // 0 once renamed, else the errno of the failed step
  // Three system calls deep, with room for a sanitizer's frames.
  alignas(64) unsigned char stack[32 * 1024];
};

// Links the file in under the hidden name and renames that over the target:
// 0, or the errno of the step that failed.
__attribute__((no_sanitize_address)) int link_and_rename_steps(const CommitChild& job) {
  if (linkat(AT_FDCWD, job.fd_path, job.dir_fd, job.name, AT_SYMLINK_FOLLOW) != 0) {
    return errno;
  }
  if (renameat(job.dir_fd, job.name, job.dir_fd, job.base) != 0) {
    const int failed = errno;
    unlinkat(job.dir_fd, job.name, 0);
    return failed;
  }
  return 0;
}

// In the child, on CommitChild::stack: system calls only, and _exit.  errno
// is the waiting thread's, which overwriting does no harm, as that thread
// reads the result from the job.  Without address sanitizing, which would
// leave its marks for this frame on a stack that is not a thread's.
[[maybe_unused]] __attribute__((no_sanitize_address)) int link_and_rename(void* argument) {
  CommitChild* job = static_cast<CommitChild*>(argument);
  // First of all it leaves our process group, so that a kill of the whole
  // group (a timeout, a job stopped from the terminal) ends us but not it.
  // Killed before this, it has done nothing yet.
  setpgid(0, 0);
  job->result = link_and_rename_steps(*job);
  _exit(0);
}

// Starts the commit child: the one place where a process is made, so that a
// build that cannot have one (ThreadSanitizer's) has one place to say so.
// Its pid, or -1 with errno set.
pid_t start_commit_child(CommitChild& job) {
#ifdef ZAM_COMMIT_IN_PROCESS
  static_cast<void>(job);
  errno = ENOSYS;
  return -1;
#else
  return clone(link_and_rename, job.stack + sizeof job.stack, CLONE_VM | CLONE_VFORK | SIGCHLD,
               &job);
#endif
}

}  // namespace

int commit_through_child(int dir_fd, int fd, const std::string& base) {
  // It shares our memory, which stays whole for as long as it runs even if
  // we are killed meanwhile, and this thread waits until it is done
  // (CLONE_VFORK).  It says what it did in the job.
  struct stat mine {};
  if (fstat(fd, &mine) != 0) {
    return errno;
  }
  const std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
  int reason = EIO;
  CommitChild job;
  job.fd_path = fd_path.c_str();
  job.dir_fd = dir_fd;
  job.base = base.c_str();
  for (int attempt = 0; attempt < max_name_tries; ++attempt) {
    const std::string name = hidden_name(base);
    job.name = name.c_str();
    job.result = result_unknown;
    const pid_t child = start_commit_child(job);
    if (child < 0) {
      // No process to be had (no free process slot, say): the two steps are
      // done here.  A kill between them leaves the hidden copy, which a
      // later writer removes once its lock is free (abandoned_copies_posix.h).
      job.result = link_and_rename_steps(job);
    } else {
      retry_interrupted([&] { return waitpid(child, nullptr, 0); });
    }
    reason = job.result;
    if (reason == result_unknown) {
      // The child was killed before it could say: the directory tells.
      struct stat placed {};
      const bool ours = fstatat(dir_fd, base.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
                        placed.st_dev == mine.st_dev && placed.st_ino == mine.st_ino;
      reason = ours ? 0 : EIO;
    }
    if (reason != EEXIST) {
      return reason;
    }
  }
  return reason;
}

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
  return commit_through_child(dir_fd, fd, base);
}

}  // namespace zam::platform
