// File and SafeWriter on POSIX: file descriptors, mkostemp and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/fd_io.h"
#include "platform/files/files.h"

namespace zam::platform {
namespace {

// Symbolic-link hops followed before giving up, as the kernel does (ELOOP).
constexpr int max_link_hops = 40;

// Room for the temporary name's "." and ".XXXXXX" within a 255-byte name.
constexpr std::size_t max_temp_base_chars = 200;

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> path_components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) {
      slash = path.size();
    }
    if (slash > at) {
      parts.push_back(path.substr(at, slash - at));
    }
    at = slash + 1;
  }
  return parts;
}

std::string refused_link_text(const std::string& link, unsigned link_uid, unsigned dir_uid) {
  return link + ": symbolic link not followed: it belongs to uid " + std::to_string(link_uid) +
         ", in a sticky world-writable directory of uid " + std::to_string(dir_uid) +
         ", and we are uid " + std::to_string(static_cast<unsigned>(geteuid()));
}

}  // namespace

bool may_follow_link(const LinkPlace& place) {
  const bool shared =
      (place.directory_mode & S_ISVTX) != 0 && (place.directory_mode & S_IWOTH) != 0;
  return !shared || place.link_uid == place.our_uid || place.link_uid == place.directory_uid;
}

bool resolve_path(const std::string& path, std::string& resolved, std::string& error) {
  std::vector<std::string> todo = path_components(path);
  std::reverse(todo.begin(), todo.end());  // the next component is at the back
  // What is resolved so far, never ending with a slash: "" stands for the
  // root when rooted, else for the current directory.
  bool rooted = !path.empty() && path.front() == '/';
  std::string done;
  int hops = 0;
  while (!todo.empty()) {
    const std::string part = todo.back();
    todo.pop_back();
    if (part == ".") {
      continue;
    }
    const std::string next = done.empty() && !rooted ? part : done + "/" + part;
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT && todo.empty()) {
        resolved = next;  // the file to create
        return true;
      }
      // A missing directory is named whole, up to the file's own name.
      std::string named = next;
      for (std::size_t i = todo.size(); err == ENOENT && i > 1; --i) {
        named += "/" + todo[i - 1];
      }
      error = system_error_text(named, err);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = next;
      continue;
    }
    if (++hops > max_link_hops) {
      error = system_error_text(path, ELOOP);
      return false;
    }
    struct stat dir {};
    const std::string directory = !done.empty() ? done : rooted ? "/" : ".";
    if (stat(directory.c_str(), &dir) != 0) {
      error = system_error_text(directory, errno);
      return false;
    }
    const LinkPlace place{st.st_uid, dir.st_uid, dir.st_mode, geteuid()};
    if (!may_follow_link(place)) {
      error = refused_link_text(next, st.st_uid, dir.st_uid);
      return false;
    }
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t n = readlink(next.c_str(), target.data(), target.size() - 1);
    if (n < 0) {
      error = system_error_text(next, errno);
      return false;
    }
    const std::string link(target.data(), static_cast<std::size_t>(n));
    std::vector<std::string> more = path_components(link);
    todo.insert(todo.end(), more.rbegin(), more.rend());
    if (!link.empty() && link.front() == '/') {
      done.clear();
      rooted = true;
    }
  }
  resolved = !done.empty() ? done : rooted ? "/" : ".";
  return true;
}

namespace {

// Whether the mode bits let us write a file: the owner's bit when we own it,
// else the group's when we are in its group, else the others' bit.  Root
// counts as the owner, so that a file with no owner write bit reads as the DOS
// read-only attribute even though root would pass access().
bool mode_allows_write(const struct stat& st) {
  uid_t uid = geteuid();
  if (uid == 0 || uid == st.st_uid) {
    return (st.st_mode & S_IWUSR) != 0;
  }
  bool in_group = getegid() == st.st_gid;
  if (!in_group) {
    int count = getgroups(0, nullptr);
    if (count > 0) {
      std::vector<gid_t> groups(static_cast<std::size_t>(count));
      count = getgroups(count, groups.data());
      for (int i = 0; i < count; ++i) {
        in_group = in_group || groups[static_cast<std::size_t>(i)] == st.st_gid;
      }
    }
  }
  return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) != 0;
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

// ---------------------------------------------------------------------------
// File

File::~File() {
  close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), error_(std::move(other.error_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    other.fd_ = -1;
  }
  return *this;
}

bool File::open(const std::string& host_path, OpenMode mode) {
  close();
  path_ = host_path;
  error_.clear();
  int flags = O_CLOEXEC | (mode == OpenMode::read_write ? O_RDWR : O_RDONLY);
  fd_ = retry_interrupted([&] { return ::open(host_path.c_str(), flags); });
  if (fd_ < 0) {
    error_ = system_error_text(host_path, errno);
    return false;
  }
  return true;
}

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

bool File::write(const void* buffer, std::size_t size) {
  if (fd_ < 0) {
    error_ = system_error_text(path_, EBADF);
    return false;
  }
  if (!write_all(fd_, buffer, size)) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

bool File::seek(long offset) {
  if (fd_ < 0 || offset < 0) {
    error_ = system_error_text(path_, fd_ < 0 ? EBADF : EINVAL);
    return false;
  }
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = system_error_text(path_, errno);
    return false;
  }
  return true;
}

long File::size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    return -1;
  }
  return static_cast<long>(st.st_size);
}

bool File::is_regular() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

// ---------------------------------------------------------------------------
// SafeWriter

SafeWriter::~SafeWriter() {
  abort();
}

bool SafeWriter::open(const std::string& target_host_path, SafeWriterOptions options) {
  abort();
  error_.clear();
  keep_times_ = options.keep_times;
  durable_ = options.durable;
  written_ = 0;
  reserved_ = false;
  direct_ = false;
  have_original_ = false;
  if (!resolve_path(target_host_path, target_, error_)) {
    return false;
  }

  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = system_error_text(target_, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO or a device cannot be replaced by renaming; it takes the
      // bytes as they come.
      fd_ = retry_interrupted(
          [&] { return ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); });
      if (fd_ < 0) {
        error_ = system_error_text(target_, errno);
        return false;
      }
      direct_ = true;
      open_ = true;
      return true;
    }
    if (!mode_allows_write(st)) {
      error_ = system_error_text(target_, EACCES);
      return false;
    }
    have_original_ = true;
    original_mode_ = st.st_mode & 07777;
    original_uid_ = st.st_uid;
    original_gid_ = st.st_gid;
    original_atime_s_ = st.st_atim.tv_sec;
    original_atime_ns_ = st.st_atim.tv_nsec;
    original_mtime_s_ = st.st_mtim.tv_sec;
    original_mtime_ns_ = st.st_mtim.tv_nsec;
  } else if (errno != ENOENT) {
    error_ = system_error_text(target_, errno);
    return false;
  }

  // A hidden name beside the target, on the same file system, so that the
  // rename is atomic.
  std::string directory = directory_of(target_);
  std::string base = base_name_of(target_);
  if (base.size() > max_temp_base_chars) {
    base.resize(max_temp_base_chars);  // the suffix must still fit in NAME_MAX
  }
  std::string pattern = directory + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = system_error_text(directory, errno);
    return false;
  }
  temp_ = name.data();
  open_ = true;

  // Root may give the file back to its owner; chown clears set-id bits, so
  // the mode comes after it.
  if (have_original_ && geteuid() == 0 &&
      fchown(fd_, static_cast<uid_t>(original_uid_), static_cast<gid_t>(original_gid_)) != 0) {
    error_ = system_error_text(temp_, errno);
    abort();
    return false;
  }
  mode_t mode = have_original_ ? static_cast<mode_t>(original_mode_) : (0666 & ~current_umask());
  if (fchmod(fd_, mode) != 0) {
    error_ = system_error_text(temp_, errno);
    abort();
    return false;
  }
  return true;
}

bool SafeWriter::write(const void* buffer, std::size_t size) {
  if (!open_ || failed()) {
    if (!open_ && error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (!write_all(fd_, buffer, size)) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  written_ += size;
  return true;
}

void SafeWriter::reserve(std::uint64_t bytes) {
  if (!open_ || failed() || direct_ || bytes == 0) {
    return;
  }
  // Beyond the end of the file, which keeps its size: the blocks are marked
  // unwritten and read as nothing until the writes fill them.
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_),
                static_cast<off_t>(bytes)) == 0) {
    reserved_ = true;
  }
}

bool SafeWriter::commit() {
  if (!open_) {
    if (error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (failed()) {
    abort();
    return false;
  }
  if (direct_) {
    int fd = fd_;
    fd_ = -1;
    open_ = false;
    if (::close(fd) != 0) {
      error_ = system_error_text(target_, errno);
      return false;
    }
    return true;
  }
  if (reserved_) {
    // Space set aside and not written would stay allocated past the end.  A
    // truncation that fails loses only that space, never any text.  Before
    // the times are set, as a truncation moves them.
    const int trimmed = ftruncate(fd_, static_cast<off_t>(written_));
    static_cast<void>(trimmed);
  }
  if (keep_times_ && have_original_) {
    // After the last write, which would move the modification time again.
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(original_atime_s_);
    times[0].tv_nsec = original_atime_ns_;
    times[1].tv_sec = static_cast<time_t>(original_mtime_s_);
    times[1].tv_nsec = original_mtime_ns_;
    if (futimens(fd_, times) != 0) {
      error_ = system_error_text(temp_, errno);
      abort();
      return false;
    }
  }
  if (durable_ && fsync(fd_) != 0) {
    error_ = system_error_text(target_, errno);
    abort();
    return false;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = system_error_text(target_, errno);
    abort();
    return false;
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = system_error_text(target_, errno);
    abort();
    return false;
  }
  temp_.clear();
  open_ = false;
  if (!durable_) {
    return true;
  }
  // The rename lives in the directory; without this a crash could bring the
  // old file back.  The new contents are in place whatever this says, so a
  // directory that cannot be synced is not reported as a failed write.
  int dir_fd = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

void SafeWriter::abort() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
  open_ = false;
}

}  // namespace zam::platform
