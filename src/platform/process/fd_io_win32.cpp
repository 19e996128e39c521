// File-descriptor I/O on Windows: C runtime descriptors, which a signal does
// not interrupt, so only the short writes need handling here.
#include <io.h>

#include <cerrno>

#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

// _write takes an unsigned count; larger requests go in pieces.
constexpr std::size_t max_io_bytes = 1u << 30;

}  // namespace

bool write_all(int fd, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    const std::size_t piece = size < max_io_bytes ? size : max_io_bytes;
    const int n = _write(fd, p, static_cast<unsigned>(piece));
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

bool write_all_unless_stalled(int fd, const void* buffer, std::size_t size, int) {
  return write_all(fd, buffer, size);
}

}  // namespace zam::platform
