/*
 * Moves whole buffers through descriptors that may take or give fewer bytes than asked. The
 * writers loop over write, stepping past what was taken; the full reads share read_until_full and
 * differ only in the read_piece they hand it. Each write, read, pread and poll runs inside
 * retry_interrupted, so that a signal does not pass for a failure.
 */
#include <poll.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/process/fd_io.h"
#include "platform/process/wait_deadline.h"

namespace zam::platform {

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = retry_interrupted([&] { return ::write(fd, p, size); });
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// CLOCK_MONOTONIC, so that setting the system's date neither shortens nor stretches a stall limit.
long long monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool write_all_unless_stalled(int fd, const void* data, std::size_t size, int stall_limit_ms) {
  const char* p = static_cast<const char*>(data);
  long long give_up_ms = monotonic_ms() + stall_limit_ms;
  while (size > 0) {
    const ssize_t n = retry_interrupted([&] { return ::write(fd, p, size); });
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
      // Progress starts the limit afresh: with a limit of 500 ms, bytes taken at 400 ms move the
      // deadline to 900.
      give_up_ms = monotonic_ms() + stall_limit_ms;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n == 0) {
        errno = ENOSPC;
      }
      return false;
    }
    long long left_ms = give_up_ms - monotonic_ms();
    if (left_ms <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    // A reader that takes a little now and then never stalls, but must not
    // hold the run for longer than its waits may take in all.
    const int run_left_ms = wait_ms_left();
    if (run_left_ms <= 0) {
      errno = ETIME;
      return false;
    }
    left_ms = std::min<long long>(left_ms, run_left_ms);
    // Only a failed poll ends the loop here. After a timeout or a hang-up the write is tried once
    // more, and its result or the checks above decide.
    pollfd room{fd, POLLOUT, 0};
    if (retry_interrupted([&] { return ::poll(&room, 1, static_cast<int>(left_ms)); }) < 0) {
      return false;
    }
  }
  return true;
}

long read_some(int fd, void* buffer, std::size_t size) {
  return static_cast<long>(retry_interrupted([&] { return ::read(fd, buffer, size); }));
}

namespace {

// Reads with read_piece(at, bytes) until size bytes or the end of the file.
template <typename ReadPiece>
long read_until_full(void* buffer, std::size_t size, const ReadPiece& read_piece) {
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const long n = read_piece(p + got, got, size - got);
    // An error drops the count of bytes already read, while an early end of input returns it.
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

}  // namespace

long read_full(int fd, void* buffer, std::size_t size) {
  return read_until_full(buffer, size, [fd](char* at, std::size_t, std::size_t bytes) {
    return read_some(fd, at, bytes);
  });
}

long read_full_at(int fd, void* buffer, std::size_t size, long offset) {
  return read_until_full(buffer, size, [fd, offset](char* at, std::size_t done, std::size_t bytes) {
    return static_cast<long>(retry_interrupted([&] {
      // pread is told its position each time, so done is added: with offset 100 and 30 bytes read,
      // the next call starts at 130.
      return ::pread(fd, at, bytes, static_cast<off_t>(offset) + static_cast<off_t>(done));
    }));
  });
}

}  // namespace zam::platform
