#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/backend/headless_io.h"
#include "platform/process/standard_text.h"

namespace zam::platform {

namespace {

constexpr std::size_t max_io_bytes = 1u << 30;

}  // namespace

void prepare_input(int fd) {
  _setmode(fd, _O_BINARY);
}

long read_input(int fd, char* buffer, std::size_t size) {
  const std::size_t want = size < max_io_bytes ? size : max_io_bytes;
  return _read(fd, buffer, static_cast<unsigned>(want));
}

bool input_ready(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    return true;
  }
  if (GetFileType(handle) != FILE_TYPE_PIPE) {
    return true;  // a file: the next read answers at once
  }
  DWORD available = 0;
  if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0) {
    return true;  // the writer has gone: the read sees the end at once
  }
  return available > 0;
}

void write_output(int fd, const std::string& bytes) {
  // Standard output may be a console while the keys come from elsewhere; it
  // is given the screen's text as a console takes it.
  if (fd == _fileno(stdout)) {
    write_text(stdout, bytes);
    std::fflush(stdout);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const int n = _write(fd, bytes.data() + done,
                         static_cast<unsigned>(left < max_io_bytes ? left : max_io_bytes));
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace zam::platform
