// File-descriptor I/O with the retries every caller needs, in one place: a
// call that a signal interrupts is made again, and a short write goes on with
// the bytes that are left.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace zam::platform {

// Makes a system call that reports failure as -1 with errno again for as long
// as a signal interrupts it; returns its last result.
template <typename Call>
auto retry_interrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) {
    result = call();
  }
  return result;
}

// Whether the call that just failed was interrupted by a signal.
inline bool interrupted_by_signal() {
  return errno == EINTR;
}

// Writes every byte.  False on failure, with errno set (ENOSPC when a write
// takes nothing).  Async-signal-safe: the signal handlers use it.
bool write_all(int fd, const void* data, std::size_t size);
inline bool write_all(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}

// Writes every byte to a non-blocking descriptor (a FIFO's), waiting while it
// is full, but for no longer than stall_limit_ms in a row without taking a
// byte, nor longer than the run's waits may take in all (wait_deadline.h).
// False on failure, with errno set: ETIMEDOUT when it stalled, ETIME when
// the run's waits were spent, EPIPE when the reader went away.  Windows has no such descriptors:
// there it is write_all.
bool write_all_unless_stalled(int fd, const void* data, std::size_t size, int stall_limit_ms);

// One read: the bytes read, 0 at the end of input, -1 on failure (errno set).
long read_some(int fd, void* buffer, std::size_t size);

// Reads until size bytes have come or the input ends: the bytes read, or -1
// on failure (errno set).
long read_full(int fd, void* buffer, std::size_t size);

// The same from offset on, without moving the file position.
long read_full_at(int fd, void* buffer, std::size_t size, long offset);

}  // namespace zam::platform
