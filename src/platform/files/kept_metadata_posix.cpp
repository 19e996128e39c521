/*
 * Keeps a file's extended attributes, set-id bits, capabilities and times when its contents are
 * replaced or rewritten. Writing to a file can clear set-id bits and capabilities, so
 * privileges_of has to take its snapshot before the write and put_back apply it afterwards.
 * may_put_back tries the same calls in advance, so that a refusal can be known while the contents
 * are still untouched. For a new file, copy_attributes and put_back_privileges read from the path
 * of the old one instead.
 */
#include "platform/files/private/kept_metadata_posix.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/files/system_error_text.h"

namespace zam::platform {
namespace {

bool is_security_attribute(std::string_view name) {
  return name.substr(0, 9) == "security.";
}

}  // namespace

// Copies the attributes of from, not following a link, to the open file. False means that the list
// could not be read or that an attribute outside "security." was lost; the loop goes on after such
// a loss to copy the rest.
bool copy_attributes(const std::string& from, int to_fd, bool only_capability) {
  ssize_t size = llistxattr(from.c_str(), nullptr, 0);
  if (size < 0) {
    return errno == ENOTSUP;  // a file system without attributes has none to lose
  }
  // The spare zero byte ends the last name even if the list is cut short.
  std::vector<char> names(static_cast<std::size_t>(size) + 1);
  size = llistxattr(from.c_str(), names.data(), names.size() - 1);
  if (size < 0) {
    return false;
  }
  bool kept = true;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
    // Names lie end to end, each closed by a zero byte: after "user.a" at 0 the next starts at 7.
    at += name.size() + 1;
    if (only_capability && name != "security.capability") {
      continue;
    }
    ssize_t length = lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (length >= 0) {
      value.resize(static_cast<std::size_t>(length) + 1);
      length = lgetxattr(from.c_str(), name.c_str(), value.data(), value.size() - 1);
    }
    const bool copied = length >= 0 && fsetxattr(to_fd, name.c_str(), value.data(),
                                                 static_cast<std::size_t>(length), 0) == 0;
    // The system may refuse to set security attributes, so losing one does not count as failure.
    kept = kept && (copied || is_security_attribute(name));
  }
  return kept;
}

bool put_back_privileges(int fd,
                         const struct stat& original,
                         const std::string& target,
                         std::string& error) {
  // Drops the file type and keeps the permission, set-id and sticky bits.
  const mode_t mode = original.st_mode & 07777;
  if (((mode & 06000) == 0 || fchmod(fd, mode) == 0) && copy_attributes(target, fd, true)) {
    return true;
  }
  error = system_error_text(target, errno);
  return false;
}

Privileges privileges_of(int fd, const struct stat& original) {
  Privileges privileges;
  privileges.mode = original.st_mode & 07777;
  const ssize_t size = fgetxattr(fd, "security.capability", nullptr, 0);
  if (size >= 0) {
    privileges.capability.resize(static_cast<std::size_t>(size));
    const ssize_t got = fgetxattr(fd, "security.capability", privileges.capability.data(),
                                  privileges.capability.size());
    // The value counts only if the second read has the length the first one announced; otherwise
    // it is treated as absent.
    privileges.has_capability = got == size;
  }
  return privileges;
}

// Sets the values the file is expected to have already, so success changes nothing that matters.
// The chain stops at the first refusal, which keeps errno matched to the item named in the
// message. A null times skips the last test.
bool may_put_back(int fd,
                  const Privileges& privileges,
                  const struct stat* times,
                  const std::string& target,
                  std::string& error) {
  const char* what = nullptr;
  if ((privileges.mode & 06000) != 0 && fchmod(fd, privileges.mode) != 0) {
    what = "its set-id bits";
  } else if (privileges.has_capability &&
             fsetxattr(fd, "security.capability", privileges.capability.data(),
                       privileges.capability.size(), 0) != 0) {
    what = "its file capabilities";
  } else if (times != nullptr) {
    const struct timespec same[2] = {times->st_atim, times->st_mtim};
    if (futimens(fd, same) != 0) {
      what = "its times";
    }
  }
  if (what == nullptr) {
    return true;
  }
  error = system_error_text(target + ": " + what + " cannot be kept", errno);
  return false;
}

bool put_back(int fd, const Privileges& privileges, const std::string& target, std::string& error) {
  // A file with neither set-id bits nor capabilities needs no call at all and succeeds.
  if (((privileges.mode & 06000) == 0 || fchmod(fd, privileges.mode) == 0) &&
      (!privileges.has_capability ||
       fsetxattr(fd, "security.capability", privileges.capability.data(),
                 privileges.capability.size(), 0) == 0)) {
    return true;
  }
  error = system_error_text(target, errno);
  return false;
}

// Any later write would move the modification time again, so this belongs after the last one.
bool put_back_times(int fd,
                    const struct stat& original,
                    const std::string& target,
                    std::string& error) {
  const struct timespec times[2] = {original.st_atim, original.st_mtim};
  if (futimens(fd, times) != 0) {
    error = system_error_text(target, errno);
    return false;
  }
  return true;
}

}  // namespace zam::platform
