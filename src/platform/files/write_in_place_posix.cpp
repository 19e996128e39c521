// Writing a few bytes into a file in place, on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/in_place_rewrite_posix.h"
#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/files/write_in_place.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {
namespace {

// The steps, on the file open as fd, each setting error when it fails.
bool write_into(int fd,
                long offset,
                std::string_view bytes,
                const std::string& host_path,
                std::string& error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = system_error_text(host_path, errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = system_error_text(host_path, EINVAL);
    return false;
  }
  // Whatever the write drops must be known to come back, and the room for
  // the bytes must be had, before the first byte is written: a save that is
  // refused leaves the file as it was.
  const Privileges privileges = privileges_of(fd, st);
  const auto at = static_cast<std::uint64_t>(offset);
  if (!may_put_back(fd, privileges, &st, host_path, error) ||
      !reserve_for_write(fd, static_cast<std::uint64_t>(st.st_size), at, bytes, host_path, error)) {
    return false;
  }
  OldBytes old;
  keep_old_bytes(fd, static_cast<std::uint64_t>(st.st_size), at, bytes.size(), old);
  // A kill waits until the bytes and what they dropped are back in place.
  hold_fatal_signals();
  bool written = write_all_at(fd, bytes, at);
  if (!written) {
    error = system_error_text(host_path, errno);
  }
  written = written && put_back(fd, privileges, host_path, error) &&
            put_back_times(fd, st, host_path, error);
  if (!written && put_old_bytes_back(fd, old)) {
    std::string ignored;  // the failure is reported already
    put_back(fd, privileges, host_path, ignored);
    put_back_times(fd, st, host_path, ignored);
  }
  release_fatal_signals();
  if (written && fsync(fd) != 0) {
    error = system_error_text(host_path, errno);
    written = false;
  }
  return written;
}

}  // namespace

bool write_in_place(File& file, long offset, std::string_view bytes, std::string& error) {
  // SIGXFSZ must not end the run: a write past the size limit fails instead.
  install_fatal_signal_handlers();
  if (offset < 0 || !file.is_open()) {
    error = system_error_text(file.path(), offset < 0 ? EINVAL : EBADF);
    return false;
  }
  return write_into(file.descriptor(), offset, bytes, file.path(), error);
}

}  // namespace zam::platform
