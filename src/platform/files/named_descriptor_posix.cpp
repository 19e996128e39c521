/*
 * Recognises paths into this process's own /proc descriptor folder and writes to the descriptor
 * they name. named_descriptor only parses the text, so the number it returns may belong to no open
 * descriptor; descriptor_refusal is the check to make before write_descriptor. descriptor_identity
 * gives the device and inode by which a regular file can be compared with another.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/named_descriptor.h"
#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

bool all_digits(std::string_view text) {
  // Nine digits at most keeps the value within int, so std::stoi cannot throw out_of_range.
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string descriptor_text(int fd) {
  return "descriptor " + std::to_string(fd);
}

}  // namespace

std::optional<int> named_descriptor(const std::string& resolved) {
  // The closing slash keeps process 12 from matching "/proc/123/".
  const std::string own = "/proc/" + std::to_string(getpid()) + "/";
  std::string_view rest(resolved);
  if (!rest.starts_with(own)) {
    return std::nullopt;
  }
  rest.remove_prefix(own.size());
  // /proc/thread-self leads to /proc/PID/task/TID.
  if (rest.starts_with("task/")) {
    rest.remove_prefix(5);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !all_digits(rest.substr(0, slash))) {
      return std::nullopt;
    }
    // "task/57/fd/3" is now "fd/3", the form the test below expects.
    rest.remove_prefix(slash + 1);
  }
  // Whatever follows the number fails the digit test, so "fd/3/x" names no descriptor.
  if (!rest.starts_with("fd/") || !all_digits(rest.substr(3))) {
    return std::nullopt;
  }
  return std::stoi(std::string(rest.substr(3)));
}

std::string descriptor_refusal(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags == -1) {
    return descriptor_text(fd) + " is not open";
  }
  // Ours are all closed on exec; one that the caller handed us is not.
  if ((flags & FD_CLOEXEC) != 0) {
    return descriptor_text(fd) + " is one that zam opened itself, not one given to it";
  }
  const int status = fcntl(fd, F_GETFL);
  if (status == -1 || (status & O_ACCMODE) == O_RDONLY) {
    return descriptor_text(fd) + " is open only for reading";
  }
  return "";
}

std::optional<FileIdentity> descriptor_identity(int fd) {
  struct stat st {};
  // Pipes, terminals and other non-regular files have no identity here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

bool write_descriptor(int fd, std::string_view bytes, std::string& error) {
  if (!write_all(fd, bytes)) {
    error = descriptor_text(fd) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zam::platform
