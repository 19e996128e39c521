#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/files/private/write_permission_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/files/write_outlook.h"

namespace zam::platform {
namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string absolute_host_path(const std::string& host_path) {
  std::string path = host_path;
  if (path.empty() || path.front() != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      return host_path;
    }
    const std::string base(cwd);
    path = base + (base == "/" ? "" : "/") + host_path;
  }
  // "a/./b" and a trailing "/." name what "a/b" names; ".." is kept, since
  // through a link it need not lead back.
  std::string clean;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) {
      slash = path.size();
    }
    const std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") {
      clean += "/" + part;
    }
    at = slash + 1;
  }
  return clean.empty() ? "/" : clean;
}

std::string why_not_writable(const std::string& host_path) {
  const std::string folder = folder_of(host_path);
  struct stat folder_st {};
  if (stat(folder.c_str(), &folder_st) != 0) {
    return errno == ENOENT ? "the folder " + folder + " does not exist"
                           : system_error_text(folder, errno);
  }
  if (!S_ISDIR(folder_st.st_mode)) {
    return folder + " is not a folder";
  }
  struct stat st {};
  const bool exists = stat(host_path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    return "it is a folder";
  }
  if (exists && !S_ISREG(st.st_mode)) {
    return "";  // a FIFO or a device takes its bytes as they come
  }
  if (exists && !mode_allows_write(st)) {
    return "the file is read-only";
  }
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
    return "";
  }
  const int folder_error = errno;
  // A folder we may not add to still lets a file we may write be rewritten
  // in place.
  if (exists && faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) == 0) {
    return "";
  }
  return "the folder " + folder + " cannot be written: " + std::strerror(folder_error);
}

}  // namespace zam::platform
