// File-descriptor I/O on Windows: C runtime descriptors, which a signal does
// not interrupt, so only the short writes need handling here.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/process/fd_io.h"
#include "platform/process/standard_text.h"

namespace zam::platform {
namespace {

// _write takes an unsigned count; larger requests go in pieces.
constexpr std::size_t max_io_bytes = 1u << 30;

// The text stream of a standard descriptor that is a console, or nullptr.
std::FILE* console_stream(int fd) {
  if (fd != 1 && fd != 2) {
    return nullptr;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
    return nullptr;
  }
  return fd == 1 ? stdout : stderr;
}

bool write_bytes(int fd, const char* p, std::size_t size) {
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

}  // namespace

bool write_all(int fd, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  // A console would read the bytes in its own code page: it is handed the
  // UTF-8 as the characters they stand for.
  if (std::FILE* console = console_stream(fd)) {
    return write_text(console, std::string_view(p, size)) && std::fflush(console) == 0;
  }
  // A standard descriptor starts in text mode, which would write each LF as
  // CR LF: a bulletin sent to standard output must arrive as the file would.
  const int previous = _setmode(fd, _O_BINARY);
  const bool ok = write_bytes(fd, p, size);
  if (previous != -1 && previous != _O_BINARY) {
    const int saved = errno;
    _setmode(fd, previous);
    errno = saved;
  }
  return ok;
}

bool write_all_unless_stalled(int fd, const void* buffer, std::size_t size, int) {
  return write_all(fd, buffer, size);
}

}  // namespace zam::platform
