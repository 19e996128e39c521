// File on POSIX: a file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

// Any stat() failure gives nullopt, such as a directory that may not be searched, not just a
// missing file.
std::optional<FileIdentity> identity_of(const std::string& host_path) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

bool File::open(const std::string& host_path, OpenMode mode, bool keep_access_time) {
  close();
  path_ = host_path;
  error_.clear();
  const bool read = mode != OpenMode::read_write;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever in a cron
  // job; a regular file goes back to blocking reads.
  const int nonblocking = mode == OpenMode::read_stream ? 0 : O_NONBLOCK;
  // There is no O_CREAT in any mode, so a missing file is an error and is never created.
  const int flags = O_CLOEXEC | (read ? O_RDONLY | nonblocking : O_RDWR);
  if (keep_access_time) {
    fd_ = retry_interrupted([&] { return ::open(host_path.c_str(), flags | O_NOATIME); });
  }
  // close() left fd_ at -1, so this runs when no O_NOATIME open was asked for or when that one
  // failed: Linux refuses the flag with EPERM to anyone but the owner or a privileged process. The
  // error reported is then that of the plain open.
  if (fd_ < 0) {
    fd_ = retry_interrupted([&] { return ::open(host_path.c_str(), flags); });
  }
  if (fd_ < 0) {
    error_ = system_error_text(host_path, errno);
    return false;
  }
  if (read && is_regular()) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  return true;
}

// Leaves path_ and error_ alone, so a caller can close the file and still report why. With fd_ at
// -1 a second call does nothing.
void File::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

long File::read(void* buffer, std::size_t size) {
  if (fd_ < 0) {
    error_ = system_error_text(path_, EBADF);
    return -1;
  }
  const long got = read_full(fd_, buffer, size);
  if (got < 0) {
    error_ = system_error_text(path_, errno);
  }
  return got;
}

long File::read_at(void* buffer, std::size_t size, long offset) const {
  if (fd_ < 0 || offset < 0) {
    return -1;
  }
  return read_full_at(fd_, buffer, size, offset);
}

bool File::seek(long offset) {
  if (fd_ < 0 || offset < 0) {
    // A closed file is reported as EBADF even when the offset is negative too.
    error_ = system_error_text(path_, fd_ < 0 ? EBADF : EINVAL);
    return false;
  }
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

// Asks the system afresh on each call, which FileMap::visit_bytes relies on to notice a file cut
// shorter; the -1 of a failure also counts as too short there.
long File::size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    return -1;
  }
  return static_cast<long>(st.st_size);
}

// Describes the file that was opened, even if its path has since been renamed over, whereas
// identity_of looks the path up again.
std::optional<FileIdentity> File::identity() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

bool File::is_regular() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace zam::platform
