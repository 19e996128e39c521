// A SafeWriter's part on POSIX: a descriptor of the target's directory, and
// O_TMPFILE with linkat, or a hidden name, and a rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/commit_posix.h"
#include "platform/files/private/hidden_name_posix.h"
#include "platform/files/private/in_place_rewrite_posix.h"
#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/private/write_permission_posix.h"
#include "platform/files/private/writer_system.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"

namespace zam::platform {
namespace {

// Hidden names tried before giving up, should each be taken already.
constexpr int max_name_tries = 100;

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

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

class PosixWriter final : public WriterSystem {
 public:
  explicit PosixWriter(const SafeWriterOptions& options) : options_(options) {}
  ~PosixWriter() override {
    abort();
  }
  PosixWriter(const PosixWriter&) = delete;
  PosixWriter& operator=(const PosixWriter&) = delete;

  bool examine(const std::string& target, ReplaceFacts& facts, std::string& error) override;
  bool make_replacement(ReplaceFacts& facts, std::string& error) override;
  void discard_replacement() override;
  bool open_direct(std::string& error) override;
  bool open_in_place(std::string& error) override;
  bool write(const void* buffer, std::size_t size, std::string& error) override;
  bool commit_direct(std::string& error) override;
  bool commit_in_place(std::string_view text, std::string& error) override;
  bool commit_replacement(std::uint64_t written, std::string& error) override;
  void abort() override;

 private:
  bool make_unnamed_file();
  bool make_hidden_file();
  bool close_file(std::string& error);
  void close_directory();

  SafeWriterOptions options_;
  std::string target_;
  std::string base_;
  bool fifo_ = false;
  // What the existing target had, to be given to its replacement.
  bool have_original_ = false;
  struct stat original_ {};
  int dir_fd_ = -1;
  int fd_ = -1;
  bool unnamed_ = false;  // O_TMPFILE: linked in at commit
  std::string temp_;      // the hidden name, while it exists
  int temp_slot_ = -1;
};

bool PosixWriter::examine(const std::string& target, ReplaceFacts& facts, std::string& error) {
  install_fatal_signal_handlers();
  target_ = target;
  base_ = base_name_of(target);
  const std::string directory = directory_of(target);
  // Everything from here on is done relative to the directory, so that no
  // link planted in the path meanwhile can send the writes elsewhere.
  dir_fd_ = retry_interrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dir_fd_ < 0) {
    error = system_error_text(directory, errno);
    return false;
  }
  struct stat st {};
  if (fstatat(dir_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      error = system_error_text(target_, errno);
      return false;
    }
    return true;
  }
  if (S_ISLNK(st.st_mode)) {
    error = target_ + ": became a symbolic link while being opened";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = system_error_text(target_, EISDIR);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    facts.special = true;
    fifo_ = S_ISFIFO(st.st_mode);
    return true;
  }
  if (!mode_allows_write(st)) {
    error = system_error_text(target_, EACCES);
    return false;
  }
  have_original_ = true;
  original_ = st;
  facts.target_exists = true;
  facts.links = static_cast<unsigned>(st.st_nlink);
  return true;
}

bool PosixWriter::make_unnamed_file() {
  // Linked in at commit through /proc/self/fd.
  if (access("/proc/self/fd", X_OK) != 0) {
    return false;
  }
  fd_ = retry_interrupted(
      [&] { return ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
  unnamed_ = fd_ >= 0;
  return unnamed_;
}

bool PosixWriter::make_hidden_file() {
  // Signals wait while the name is made and registered, so that a fatal one
  // always finds it in the registry and removes it.
  block_signals();
  for (int attempt = 0; attempt < max_name_tries && fd_ < 0; ++attempt) {
    const std::string name = hidden_name(base_);
    fd_ = retry_interrupted([&] {
      return ::openat(dir_fd_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    });
    if (fd_ >= 0) {
      temp_ = name;
      temp_slot_ = register_temporary_file(dir_fd_, name);
    } else if (errno != EEXIST) {
      break;
    }
  }
  const int err = errno;
  unblock_signals();
  errno = err;
  return fd_ >= 0;
}

bool PosixWriter::make_replacement(ReplaceFacts& facts, std::string& error) {
  if (!make_unnamed_file() && !make_hidden_file()) {
    error = system_error_text(directory_of(target_), errno);
    facts.replacement_made = false;
    return false;
  }
  facts.replacement_made = true;
  // Owner and group first, as far as the kernel lets us (root: any; others:
  // a group of their own); chown clears set-id bits, so the mode comes after.
  if (have_original_ && fchown(fd_, original_.st_uid, original_.st_gid) != 0) {
    facts.identity_kept = false;
  }
  const mode_t mode = have_original_ ? original_.st_mode & 07777 : 0666 & ~current_umask();
  struct stat st {};
  // The kernel drops a setgid bit that we may not set, without an error.
  if (fchmod(fd_, mode) != 0 || fstat(fd_, &st) != 0 || (st.st_mode & 07777) != mode) {
    facts.identity_kept = false;
  }
  if (have_original_ && !copy_attributes(target_, fd_, false)) {
    facts.attributes_kept = false;
  }
  return true;
}

void PosixWriter::discard_replacement() {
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

bool PosixWriter::open_direct(std::string& error) {
  // A FIFO or a device cannot be replaced by renaming; it takes the bytes as
  // they come.  A FIFO is opened without waiting for a reader, which a cron
  // job would do for ever.
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (fifo_ ? O_NONBLOCK : O_TRUNC);
  fd_ = retry_interrupted([&] { return ::openat(dir_fd_, base_.c_str(), flags); });
  if (fd_ < 0) {
    error = fifo_ && errno == ENXIO ? target_ + ": a FIFO that nobody reads"
                                    : system_error_text(target_, errno);
    return false;
  }
  if (fifo_) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  close_directory();
  return true;
}

bool PosixWriter::open_in_place(std::string& error) {
  fd_ = retry_interrupted(
      [&] { return ::openat(dir_fd_, base_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd_ < 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  close_directory();
  return true;
}

bool PosixWriter::write(const void* buffer, std::size_t size, std::string& error) {
  if (!write_all(fd_, buffer, size)) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool PosixWriter::close_file(std::string& error) {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool PosixWriter::commit_direct(std::string& error) {
  return close_file(error);
}

bool PosixWriter::commit_in_place(std::string_view text, std::string& error) {
  const bool rewritten =
      rewrite_in_place(fd_, text, original_, options_.keep_times && have_original_, target_, error);
  return close_file(error) && rewritten;
}

bool PosixWriter::commit_replacement(std::uint64_t written, std::string& error) {
  if (!options_.durable && written > 0) {
    // Blocks for the text, set aside now that its size is known.  Renamed
    // over an existing file, a file whose blocks are not yet allocated is
    // written out by ext4 first, and the rename waits for that (the sync that
    // a durable commit does makes the same allocation).  Only a hint: the
    // text is whole either way.  Before the times are set, as this may move
    // them.
    const int reserved = fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(written));
    static_cast<void>(reserved);
  }
  if (have_original_ && !put_back_privileges(fd_, original_, target_, error)) {
    return false;
  }
  if (have_original_ && options_.keep_times && !put_back_times(fd_, original_, target_, error)) {
    return false;
  }
  if (options_.durable && fsync(fd_) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  // From the moment the new file has a name until it is renamed over the
  // target, a fatal signal waits, and then removes nothing that matters.
  block_signals();
  // A bulletin goes on without waiting for the commit child's exit, and the
  // process waits for it as it ends; a durable save waits now.
  const int linked =
      unnamed_ ? link_into_place(dir_fd_, fd_, base_, have_original_, options_.durable) : 0;
  if (linked != 0) {
    error = system_error_text(target_, linked);
  }
  bool placed = linked == 0 && close_file(error);
  if (placed && !temp_.empty()) {
    placed = renameat(dir_fd_, temp_.c_str(), dir_fd_, base_.c_str()) == 0;
    if (!placed) {
      error = system_error_text(target_, errno);
    } else {
      temp_.clear();
      forget_temporary_file(temp_slot_);
      temp_slot_ = -1;
    }
  }
  unblock_signals();
  if (!placed) {
    return false;
  }
  // The rename lives in the directory; without this a crash could bring the
  // old file back.  The new contents are in place whatever this says, so a
  // directory that cannot be synced is not reported as a failed write.
  if (options_.durable) {
    fsync(dir_fd_);
  }
  close_directory();
  return true;
}

void PosixWriter::abort() {
  discard_replacement();
  close_directory();
}

void PosixWriter::close_directory() {
  if (dir_fd_ >= 0) {
    ::close(dir_fd_);
    dir_fd_ = -1;
  }
}

}  // namespace

std::unique_ptr<WriterSystem> make_writer_system(const SafeWriterOptions& options) {
  return std::make_unique<PosixWriter>(options);
}

}  // namespace zam::platform
