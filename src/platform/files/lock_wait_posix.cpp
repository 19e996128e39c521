#include "platform/files/private/lock_wait_posix.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/process/fd_io.h"
#include "platform/process/user_name.h"
#include "platform/process/wait_deadline.h"

namespace zam::platform {
namespace {

// How often a waiting writer looks at the time.
constexpr long tick_ns = 20 * 1000 * 1000;

long long monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct LockHolder {
  long pid = 0;
  unsigned uid = 0;
};

// The process holding a lock on the file, from the kernel's list of locks:
// "1: FLOCK  ADVISORY  READ  1234 08:01:5678 0 EOF" (its device in hex),
// where a line with "->" is one that waits.  None when there is no /proc.
std::optional<LockHolder> lock_holder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, access, pid, file;
    words >> number >> kind;
    if (kind == "->") {
      continue;
    }
    words >> advisory >> access >> pid >> file;
    struct stat process {};
    if (file == wanted && stat(("/proc/" + pid).c_str(), &process) == 0) {
      return LockHolder{std::stol(pid), static_cast<unsigned>(process.st_uid)};
    }
  }
  return std::nullopt;
}

std::string user_text(unsigned uid) {
  const std::optional<std::string> name = user_name(uid);
  return name ? "user " + *name + " (uid " + std::to_string(uid) + ")"
              : "uid " + std::to_string(uid);
}

}  // namespace

int lock_within(int fd, int& wait_ms) {
  if (retry_interrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
    return 0;
  }
  if (errno != EWOULDBLOCK) {
    return errno;
  }
  if (wait_ms == run_waits_left) {
    wait_ms = wait_ms_left();
  }
  if (wait_ms <= 0) {
    return EWOULDBLOCK;
  }
  // Queued in the kernel as a waiter, so that the lock comes the moment it
  // is let go; a timer on this thread breaks the wait now and then, to see
  // whether the time is up.  It repeats, so that a tick that comes before
  // the wait begins cannot leave it waiting for ever.
  struct sigaction tick {};
  tick.sa_handler = [](int) {};
  sigemptyset(&tick.sa_mask);
  struct sigaction before {};
  sigaction(SIGURG, &tick, &before);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGURG;
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  timer_t timer{};
  const bool timed = timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
  if (timed) {
    const itimerspec every{{0, tick_ns}, {0, tick_ns}};
    timer_settime(timer, 0, &every, nullptr);
  }
  const long long give_up_ms = monotonic_ms() + wait_ms;
  int result = 0;
  for (;;) {
    const int locked = timed ? flock(fd, LOCK_EX) : flock(fd, LOCK_EX | LOCK_NB);
    if (locked == 0) {
      break;
    }
    result = errno == EINTR ? EWOULDBLOCK : errno;
    if (result != EWOULDBLOCK || monotonic_ms() >= give_up_ms) {
      break;
    }
    result = 0;
    if (!timed) {
      const timespec pause{0, tick_ns};
      nanosleep(&pause, nullptr);
    }
  }
  if (timed) {
    timer_delete(timer);
  }
  sigaction(SIGURG, &before, nullptr);
  return result;
}

std::string held_lock_text(const std::string& shown, int fd, int wait_ms) {
  struct stat st {};
  std::optional<LockHolder> holder;
  if (fstat(fd, &st) == 0) {
    holder = lock_holder(st);
  }
  const std::string waited = wait_ms > 0 ? "for " + std::to_string((wait_ms + 999) / 1000) + " s"
                                         : "past the " + std::to_string(run_wait_limit_ms / 1000) +
                                               " s that a run waits for others in all";
  if (holder && holder->uid != 0 && holder->uid != geteuid()) {
    return shown + ": " + user_text(holder->uid) + " has held a lock on it " + waited +
           " (process " + std::to_string(holder->pid) +
           "); not written: ask that user to let it go, or end that process";
  }
  return shown + ": another writer has held it " + waited + "; not written";
}

}  // namespace zam::platform
