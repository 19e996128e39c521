// File and SafeWriter on POSIX: file descriptors, O_TMPFILE, linkat and rename.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/files/fd_io.h"
#include "platform/files/files.h"
#include "platform/process/signals.h"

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

// A name no other writer is using: "." and the target's name (cut short to
// leave room within NAME_MAX) and six random characters.
std::string hidden_name(const std::string& base) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned long long> counter{0};
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(getpid()) << 32) ^
                             (++counter * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  std::string name = "." + base.substr(0, max_temp_base_chars) + ".";
  for (unsigned char b : bytes) {
    name.push_back(letters[b % (sizeof letters - 1)]);
  }
  return name;
}

bool is_security_attribute(std::string_view name) {
  return name.substr(0, 9) == "security.";
}

// Copies the extended attributes of the file at from (ACLs among them) onto
// to_fd, or only its file capabilities.  False when one could not be kept; a
// security attribute (file capabilities) that we are not permitted to set
// does not count.
bool copy_attributes(const std::string& from, int to_fd, bool only_capability = false) {
  ssize_t size = llistxattr(from.c_str(), nullptr, 0);
  if (size < 0) {
    return errno == ENOTSUP;  // a file system without attributes has none to lose
  }
  std::vector<char> names(static_cast<std::size_t>(size) + 1);
  size = llistxattr(from.c_str(), names.data(), names.size() - 1);
  if (size < 0) {
    return false;
  }
  bool kept = true;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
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
    kept = kept && (copied || is_security_attribute(name));
  }
  return kept;
}

// The commit child's whole world: it reads its arguments here, writes its
// result here and runs on this stack, all in the frame of the thread that
// waits for it.  It shares our memory (so that starting it copies no page
// tables, and no other thread of ours then takes copy-on-write faults), and
// touches nothing else of it.
struct LinkJob {
  const char* fd_path = nullptr;
  int dir_fd = -1;
  const char* name = nullptr;  // the hidden name it is linked in under
  const char* base = nullptr;  // the target's name, which it is renamed to
  int result = EIO;            // 0 once renamed, else the errno of the failed step
  // Three system calls deep, with room for a sanitizer's frames.
  alignas(64) unsigned char stack[32 * 1024];
};

// In the child, on LinkJob::stack: system calls only, and _exit.  errno is
// the waiting thread's, which overwriting does no harm, as that thread reads
// the result from the job.  Without address sanitizing, which would leave
// its marks for this frame on a stack that is not a thread's.
__attribute__((no_sanitize_address)) int link_and_rename(void* argument) {
  LinkJob* job = static_cast<LinkJob*>(argument);
  // The file that the rename replaces is held open until the child has
  // exited, so that freeing its pages and blocks, which takes a good part of
  // a millisecond for each megabyte, is done by the child's exit and not in
  // the rename: an exit gives our memory back, which resumes the waiting
  // thread, before it closes its files.
  const int replaced = openat(job->dir_fd, job->base, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  int result = 0;
  if (linkat(AT_FDCWD, job->fd_path, job->dir_fd, job->name, AT_SYMLINK_FOLLOW) != 0) {
    result = errno;
  } else if (renameat(job->dir_fd, job->name, job->dir_fd, job->base) != 0) {
    result = errno;
    unlinkat(job->dir_fd, job->name, 0);
  }
  static_cast<void>(replaced);
  job->result = result;
  _exit(0);
}

// Commit children whose exit was not waited for: reaped by a later commit,
// and at the latest when we exit.  A mutex, so that no pid is waited for once
// it may have been reaped and given to another child of ours.
std::mutex straggler_lock;
std::array<pid_t, 8> stragglers{};

void reap_stragglers(bool wait) {
  const std::lock_guard<std::mutex> hold(straggler_lock);
  for (pid_t& pid : stragglers) {
    if (pid > 0 &&
        retry_interrupted([&] { return waitpid(pid, nullptr, wait ? 0 : WNOHANG); }) != 0) {
      pid = 0;
    }
  }
}

// Waits for them as the process ends, so that none is left for init to reap
// (which a process at the top of a container may never do), and nothing of
// ours is still at work once we are gone.
struct StragglersAtExit {
  ~StragglersAtExit() {
    reap_stragglers(true);
  }
} stragglers_at_exit;

// Leaves child to finish on its own; when there is no room to keep track of
// it, waits for it.
void leave_to_finish(pid_t child) {
  {
    const std::lock_guard<std::mutex> hold(straggler_lock);
    for (pid_t& pid : stragglers) {
      if (pid == 0) {
        pid = child;
        return;
      }
    }
  }
  retry_interrupted([&] { return waitpid(child, nullptr, 0); });
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::string& host_path) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

// ---------------------------------------------------------------------------
// File

bool File::open(const std::string& host_path, OpenMode mode, bool keep_access_time) {
  close();
  path_ = host_path;
  error_.clear();
  const bool read = mode != OpenMode::read_write;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever in a cron
  // job; a regular file goes back to blocking reads.
  const int flags = O_CLOEXEC | (read ? O_RDONLY | O_NONBLOCK : O_RDWR);
  if (keep_access_time) {
    fd_ = retry_interrupted([&] { return ::open(host_path.c_str(), flags | O_NOATIME); });
  }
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

bool write_in_place(const std::string& host_path,
                    long offset,
                    std::string_view bytes,
                    std::string& error) {
  int fd = -1;
  fd = retry_interrupted([&] { return ::open(host_path.c_str(), O_WRONLY | O_CLOEXEC); });
  if (fd < 0) {
    error = system_error_text(host_path, errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    ok = false;
  }
  // The write drops set-id bits and file capabilities; they are put back.
  char capability[64];
  const ssize_t capability_size =
      fgetxattr(fd, "security.capability", capability, sizeof capability);
  ok = ok && lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
       write_all(fd, bytes.data(), bytes.size());
  if (ok && (st.st_mode & 06000) != 0) {
    ok = fchmod(fd, st.st_mode & 07777) == 0;
  }
  if (ok && capability_size > 0) {
    const int restored = fsetxattr(fd, "security.capability", capability,
                                   static_cast<std::size_t>(capability_size), 0);
    static_cast<void>(restored);  // where permitted
  }
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(fd, times) == 0 && fsync(fd) == 0;
  }
  if (!ok) {
    error = system_error_text(host_path, errno);
  }
  if (::close(fd) != 0 && ok) {
    error = system_error_text(host_path, errno);
    ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// SafeWriter

bool SafeWriter::open(const std::string& target_host_path, SafeWriterOptions options) {
  abort();
  install_fatal_signal_handlers();
  error_.clear();
  keep_times_ = options.keep_times;
  durable_ = options.durable;
  written_ = 0;
  direct_ = false;
  unnamed_ = false;
  would_lose_ = false;
  have_original_ = false;
  route_ = WriteRoute::replace;
  if (!resolve_path(target_host_path, target_, error_)) {
    return false;
  }
  const std::string directory = directory_of(target_);
  const std::string base = base_name_of(target_);
  base_ = base;
  // Everything from here on is done relative to the directory, so that no
  // link planted in the path meanwhile can send the writes elsewhere.
  dir_fd_ = retry_interrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dir_fd_ < 0) {
    error_ = system_error_text(directory, errno);
    return false;
  }

  ReplaceFacts facts;
  facts.rewrite_in_place = options.rewrite_in_place;
  struct stat st {};
  if (fstatat(dir_fd_, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      error_ = target_ + ": became a symbolic link while being opened";
      close_directory();
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      error_ = system_error_text(target_, EISDIR);
      close_directory();
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      return open_direct(base, S_ISFIFO(st.st_mode));
    }
    if (!mode_allows_write(st)) {
      error_ = system_error_text(target_, EACCES);
      close_directory();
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
    facts.target_exists = true;
    facts.links = static_cast<unsigned>(st.st_nlink);
  } else if (errno != ENOENT) {
    error_ = system_error_text(target_, errno);
    close_directory();
    return false;
  }

  const bool made = make_replacement(base, facts);
  route_ = choose_write_route(facts);
  if (route_ == WriteRoute::replace) {
    open_ = true;
    return true;
  }
  // The replacement is not used: it goes, and nothing of it stays.
  std::string why = error_;
  if (made) {
    why = target_ + ": a new file here would not keep its owner, group, mode, links or attributes";
  }
  discard_replacement();
  error_.clear();
  if (route_ == WriteRoute::in_place && open_in_place(base)) {
    return true;
  }
  if (error_.empty()) {
    error_ = why;
  }
  would_lose_ = route_ == WriteRoute::refuse && facts.target_exists;
  close_directory();
  return false;
}

bool SafeWriter::open_direct(const std::string& base, bool fifo) {
  // A FIFO or a device cannot be replaced by renaming; it takes the bytes as
  // they come.  A FIFO is opened without waiting for a reader, which a cron
  // job would do for ever.
  int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (fifo ? O_NONBLOCK : O_TRUNC);
  fd_ = retry_interrupted([&] { return ::openat(dir_fd_, base.c_str(), flags); });
  if (fd_ < 0) {
    error_ = fifo && errno == ENXIO ? target_ + ": a FIFO that nobody reads"
                                    : system_error_text(target_, errno);
    close_directory();
    return false;
  }
  if (fifo) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  close_directory();
  direct_ = true;
  open_ = true;
  return true;
}

bool SafeWriter::make_replacement(const std::string& base, ReplaceFacts& facts) {
  int fd = -1;
  // Unnamed until commit() links it in, which needs /proc/self/fd.
  if (access("/proc/self/fd", X_OK) == 0) {
    fd = retry_interrupted(
        [&] { return ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
  }
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    block_signals();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = hidden_name(base);
      fd = retry_interrupted([&] {
        return ::openat(dir_fd_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                        0600);
      });
      if (fd >= 0) {
        temp_ = name;
        temp_slot_ = register_temporary_file(dir_fd_, name);
        break;
      }
      if (errno != EEXIST) {
        break;
      }
    }
    const int err = errno;
    unblock_signals();
    errno = err;
  }
  if (fd < 0) {
    error_ = system_error_text(directory_of(target_), errno);
    facts.replacement_made = false;
    return false;
  }
  fd_ = fd;
  facts.replacement_made = true;

  // Owner and group first, as far as the kernel lets us (root: any; others:
  // a group of their own); chown clears set-id bits, so the mode comes after.
  if (have_original_ &&
      fchown(fd_, static_cast<uid_t>(original_uid_), static_cast<gid_t>(original_gid_)) != 0) {
    facts.identity_kept = false;
  }
  const mode_t mode =
      have_original_ ? static_cast<mode_t>(original_mode_) : (0666 & ~current_umask());
  struct stat st {};
  // The kernel drops a setgid bit that we may not set, without an error.
  if (fchmod(fd_, mode) != 0 || fstat(fd_, &st) != 0 || (st.st_mode & 07777) != mode) {
    facts.identity_kept = false;
  }
  if (have_original_ && !copy_attributes(target_, fd_)) {
    facts.attributes_kept = false;
  }
  return true;
}

bool SafeWriter::open_in_place(const std::string& base) {
  fd_ = retry_interrupted(
      [&] { return ::openat(dir_fd_, base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd_ < 0) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  close_directory();
  in_place_text_.clear();
  open_ = true;
  return true;
}

bool SafeWriter::restore_privileges() {
  // A write or a truncation by us drops set-id bits and file capabilities,
  // as the kernel does for any write; open() found that we may set them, so
  // they go back now, after the last write.
  if (!have_original_ || (original_mode_ & 06000) == 0 || fchmod(fd_, original_mode_) == 0) {
    if (!have_original_ || copy_attributes(target_, fd_, true)) {
      return true;
    }
  }
  error_ = system_error_text(target_, errno);
  return false;
}

bool SafeWriter::set_original_times() {
  if (!keep_times_ || !have_original_) {
    return true;
  }
  // After the last write, which would move the modification time again.
  struct timespec times[2] = {};
  times[0].tv_sec = static_cast<time_t>(original_atime_s_);
  times[0].tv_nsec = original_atime_ns_;
  times[1].tv_sec = static_cast<time_t>(original_mtime_s_);
  times[1].tv_nsec = original_mtime_ns_;
  if (futimens(fd_, times) != 0) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool SafeWriter::commit_in_place() {
  // Truncate, write, sync: the file keeps its inode, and with it its owner,
  // group, mode, links and attributes.  The space is set aside first where
  // the file system can, so that a full disk fails before the old text goes.
  const auto size = static_cast<off_t>(in_place_text_.size());
  bool ok = true;
  if (size > 0) {
    const int reserved = fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size);
    static_cast<void>(reserved);
  }
  if (lseek(fd_, 0, SEEK_SET) != 0 ||
      !write_all(fd_, in_place_text_.data(), in_place_text_.size()) || ftruncate(fd_, size) != 0) {
    error_ = system_error_text(target_, errno);
    ok = false;
  }
  in_place_text_.clear();
  in_place_text_.shrink_to_fit();
  ok = ok && set_original_times();
  if (ok && fsync(fd_) != 0) {
    error_ = system_error_text(target_, errno);
    ok = false;
  }
  const int fd = fd_;
  fd_ = -1;
  open_ = false;
  if (::close(fd) != 0 && ok) {
    error_ = system_error_text(target_, errno);
    ok = false;
  }
  return ok;
}

bool SafeWriter::link_into_place() {
  // The file is linked in through a read-only descriptor, and the one that
  // wrote it is closed first: a program file still open for writing when it
  // appears at its path could not be started (ETXTBSY).
  int reader = -1;
  {
    const std::string writer_path = "/proc/self/fd/" + std::to_string(fd_);
    reader = retry_interrupted([&] { return ::open(writer_path.c_str(), O_RDONLY | O_CLOEXEC); });
  }
  if (reader < 0) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  const int writer = fd_;
  fd_ = reader;
  if (::close(writer) != 0) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  const std::string fd_path = "/proc/self/fd/" + std::to_string(fd_);
  if (!have_original_) {
    // A new file goes straight in under its own name, unless someone has
    // taken that name meanwhile.
    if (linkat(AT_FDCWD, fd_path.c_str(), dir_fd_, base_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) {
      error_ = system_error_text(target_, errno);
      return false;
    }
  }
  // Over an existing file it takes a hidden name and a rename.  Both are done
  // by a child process, so that a SIGKILL of ours in between (which no
  // handler sees) cannot leave the name behind: the child finishes the rename
  // whatever happens to us.  It shares our memory, which stays whole for as
  // long as it runs even if we are killed meanwhile, and this thread waits
  // until it is done (CLONE_VFORK).  The caller has blocked every signal, so
  // that none is handled in the child.  Whether it renamed is read from the
  // directory.  Its exit, which frees the replaced file, is waited for here
  // only by a durable save; a bulletin goes on meanwhile, and the process
  // waits for it as it ends.
  struct stat mine {};
  if (fstat(fd_, &mine) != 0) {
    error_ = system_error_text(target_, errno);
    return false;
  }
  reap_stragglers(false);
  int reason = EIO;
  LinkJob job;
  job.fd_path = fd_path.c_str();
  job.dir_fd = dir_fd_;
  job.base = base_.c_str();
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string name = hidden_name(base_);
    job.name = name.c_str();
    job.result = EIO;
    const pid_t child = clone(link_and_rename, job.stack + sizeof job.stack,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &job);
    if (child < 0) {
      reason = errno;
      break;
    }
    if (durable_) {
      retry_interrupted([&] { return waitpid(child, nullptr, 0); });
    } else {
      leave_to_finish(child);
    }
    struct stat placed {};
    if (fstatat(dir_fd_, base_.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
        placed.st_dev == mine.st_dev && placed.st_ino == mine.st_ino) {
      return true;
    }
    reason = job.result != 0 ? job.result : EIO;
    if (reason != EEXIST) {
      break;
    }
  }
  error_ = system_error_text(target_, reason);
  return false;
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
  if (route_ == WriteRoute::in_place) {
    return commit_in_place();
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
  if (!durable_ && written_ > 0) {
    // Blocks for the text, set aside now that its size is known.  Renamed
    // over an existing file, a file whose blocks are not yet allocated is
    // written out by ext4 first, and the rename waits for that (the sync that
    // a durable commit does makes the same allocation).  Only a hint: the
    // text is whole either way.  Before the times are set, as this may move
    // them.
    const int reserved = fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(written_));
    static_cast<void>(reserved);
  }
  if (!restore_privileges() || !set_original_times()) {
    abort();
    return false;
  }
  if (durable_ && fsync(fd_) != 0) {
    error_ = system_error_text(target_, errno);
    abort();
    return false;
  }
  // From the moment the new file has a name until it is renamed over the
  // target, a fatal signal waits, and then removes nothing that matters.
  block_signals();
  if (unnamed_ && !link_into_place()) {
    unblock_signals();
    abort();
    return false;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = system_error_text(target_, errno);
    unblock_signals();
    abort();
    return false;
  }
  if (!temp_.empty()) {
    if (renameat(dir_fd_, temp_.c_str(), dir_fd_, base_.c_str()) != 0) {
      error_ = system_error_text(target_, errno);
      unblock_signals();
      abort();
      return false;
    }
    temp_.clear();
    forget_temporary_file(temp_slot_);
    temp_slot_ = -1;
  }
  unblock_signals();
  open_ = false;
  // The rename lives in the directory; without this a crash could bring the
  // old file back.  The new contents are in place whatever this says, so a
  // directory that cannot be synced is not reported as a failed write.
  if (durable_) {
    fsync(dir_fd_);
  }
  close_directory();
  return true;
}

void SafeWriter::abort() {
  discard_replacement();
  in_place_text_.clear();
  close_directory();
  open_ = false;
}

void SafeWriter::discard_replacement() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    block_signals();
    unlinkat(dir_fd_, temp_.c_str(), 0);
    forget_temporary_file(temp_slot_);
    temp_slot_ = -1;
    unblock_signals();
    temp_.clear();
  }
  unnamed_ = false;
}

void SafeWriter::close_directory() {
  if (dir_fd_ >= 0) {
    ::close(dir_fd_);
    dir_fd_ = -1;
  }
}

// ---------------------------------------------------------------------------
// FileLock

bool FileLock::lock(const std::string& host_path) {
  unlock();
  error_.clear();
  for (;;) {
    int fd = -1;
    fd = retry_interrupted(
        [&] { return ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) {
      error_ = system_error_text(host_path, errno);
      return false;
    }
    int locked = -1;
    locked = retry_interrupted([&] { return flock(fd, LOCK_EX); });
    if (locked != 0) {
      error_ = system_error_text(host_path, errno);
      ::close(fd);
      return false;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(host_path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      held_ = fd;
      return true;
    }
    // Replaced while we waited: lock the file that is there now.
    ::close(fd);
  }
}

void FileLock::unlock() {
  if (held_ >= 0) {
    ::close(static_cast<int>(held_));
    held_ = -1;
  }
}

}  // namespace zam::platform
