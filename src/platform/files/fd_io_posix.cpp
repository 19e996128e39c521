/*
 * Moves bytes through raw descriptors, carrying on after interruptions and short transfers. The
 * full reads and write_all loop from where the last call stopped, while read_some makes do with
 * what one read gives. Failures leave the reason in errno for the caller.
 */
#include <sys/types.h>
#include <unistd.h>

#include "platform/files/fd_io.h"

namespace zam::platform {

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = retry_interrupted([&] { return ::write(fd, p, size); });
    if (n < 0) {
      return false;
    }
    // No progress and no errno: going round again might never end, so it is reported as a full
    // disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

long read_some(int fd, void* buffer, std::size_t size) {
  return static_cast<long>(retry_interrupted([&] { return ::read(fd, buffer, size); }));
}

long read_full(int fd, void* buffer, std::size_t size) {
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const long n = read_some(fd, p + got, size - got);
    if (n < 0) {
      // Bytes already read are in the buffer, but their count is lost to the caller.
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

long read_full_at(int fd, void* buffer, std::size_t size, long offset) {
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = retry_interrupted([&] {
      // pread takes its own offset and leaves the file position alone, so got has to be added for
      // each round.
      return ::pread(fd, p + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    });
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

}  // namespace zam::platform
