// The steps of a SafeWriter's routes on POSIX (private/safe_writer_posix.h).
#include "platform/files/private/safe_writer_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/commit_posix.h"
#include "platform/files/private/in_place_rewrite_posix.h"
#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/private/replacement_file_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"
#include "platform/process/wait_deadline.h"

namespace zam::platform {
namespace {

// How long a FIFO's reader may take no bytes before the write gives up: a
// reader that holds it open and never reads must not hold a run for ever.
constexpr int fifo_stall_limit_ms = 10000;

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool PosixWriter::make_replacement(ReplaceFacts& facts, std::string& error) {
  if (!make_replacement_file(dir_fd_, base_, replacement_)) {
    error = system_error_text(directory_, errno);
    facts.replacement_made = false;
    return false;
  }
  facts.replacement_made = true;
  fd_ = replacement_.fd;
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
  replacement_.fd = fd_;
  fd_ = -1;
  remove_replacement_file(dir_fd_, replacement_);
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
  // A FIFO stays non-blocking, for writes that give up on a reader that
  // has stopped reading.
  return true;
}

bool PosixWriter::open_in_place(std::string& error) {
  // Read as well, for the old bytes that a failed rewrite puts back; a file
  // that we may only write is rewritten without that.
  const auto open_as = [&](int access) {
    return retry_interrupted(
        [&] { return ::openat(dir_fd_, base_.c_str(), access | O_NOFOLLOW | O_CLOEXEC); });
  };
  fd_ = open_as(O_RDWR);
  if (fd_ < 0 && errno == EACCES) {
    fd_ = open_as(O_WRONLY);
  }
  if (fd_ < 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || st.st_dev != original_.st_dev || st.st_ino != original_.st_ino) {
    error = target_ + ": replaced by another file while being opened";
    return false;
  }
  original_ = st;
  privileges_ = privileges_of(fd_, original_);
  return may_put_back(fd_, privileges_, options_.keep_times ? &original_ : nullptr, target_, error);
}

bool PosixWriter::write(const void* buffer, std::size_t size, std::string& error) {
  if (fifo_ && !write_all_unless_stalled(fd_, buffer, size, fifo_stall_limit_ms)) {
    if (errno == ETIMEDOUT) {
      error = target_ + ": its reader took no bytes for " +
              std::to_string(fifo_stall_limit_ms / 1000) + " s";
    } else if (errno == ETIME) {
      error = target_ + ": its reader is too slow: a run waits " +
              std::to_string(run_wait_limit_ms / 1000) +
              " s in all for others, and they are spent; the reader has only part of it";
    } else {
      error = system_error_text(target_, errno);
    }
    return false;
  }
  if (!fifo_ && !write_all(fd_, buffer, size)) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

bool PosixWriter::finish_replacement(std::uint64_t written, std::string& error) {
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
  return !have_original_ ||
         (put_back_privileges(fd_, original_, target_, error) &&
          (!options_.keep_times || put_back_times(fd_, original_, target_, error)));
}

bool PosixWriter::put_in_place(std::string& error) {
  // From the moment the new file has a name until it is renamed over the
  // target, a fatal signal waits, whichever of the run's threads it comes
  // to, and then removes nothing that matters.
  hold_fatal_signals();
  block_signals();
  const int linked =
      replacement_.unnamed ? link_into_place(dir_fd_, fd_, base_, have_original_) : 0;
  bool placed = linked == 0;
  if (!placed) {
    error = system_error_text(target_, linked);
  }
  placed = placed && close(error);
  if (placed && !replacement_.name.empty()) {
    placed = renameat(dir_fd_, replacement_.name.c_str(), dir_fd_, base_.c_str()) == 0;
    if (!placed) {
      error = system_error_text(target_, errno);
    } else {
      forget_replacement_name(replacement_);
    }
  }
  unblock_signals();
  release_fatal_signals();
  return placed;
}

bool PosixWriter::reserve(std::string_view text, std::string& error) {
  return reserve_for_write(fd_, static_cast<std::uint64_t>(original_.st_size), 0, text, target_,
                           error);
}

bool PosixWriter::overwrite(std::string_view text, std::string& error) {
  keep_old_bytes(fd_, static_cast<std::uint64_t>(original_.st_size), 0, text.size(), old_bytes_);
  if (!overwrite_file(fd_, text, target_, error)) {
    undo_rewrite();
    return false;
  }
  return true;
}

void PosixWriter::undo_rewrite() {
  // Best effort, the failure being reported already: the old text whole
  // beats new text followed by old.
  std::string ignored;
  if (put_old_bytes_back(fd_, old_bytes_)) {
    put_back(fd_, privileges_, target_, ignored);
    if (options_.keep_times) {
      put_back_times(fd_, original_, target_, ignored);
    }
  }
}

bool PosixWriter::finish_rewrite(std::string& error) {
  const bool finished = put_back(fd_, privileges_, target_, error) &&
                        (!options_.keep_times || put_back_times(fd_, original_, target_, error));
  if (!finished) {
    undo_rewrite();
  }
  old_bytes_ = OldBytes{};
  return finished;
}

bool PosixWriter::sync_file(std::string& error) {
  if (fsync(fd_) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

void PosixWriter::sync_directory() {
  if (dir_fd_ >= 0) {
    fsync(dir_fd_);
  }
}

bool PosixWriter::close(std::string& error) {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) {
    error = system_error_text(target_, errno);
    return false;
  }
  return true;
}

void PosixWriter::abort() {
  discard_replacement();
  close_directory();
  if (target_lock_fd_ >= 0) {
    ::close(target_lock_fd_);
    target_lock_fd_ = -1;
  }
}

void PosixWriter::close_directory() {
  if (dir_fd_ >= 0) {
    ::close(dir_fd_);
    dir_fd_ = -1;
  }
}

std::unique_ptr<WriterSystem> make_writer_system(const SafeWriterOptions& options) {
  return std::make_unique<PosixWriter>(options);
}

}  // namespace zam::platform
