/*
 * Changes a file's bytes through an open descriptor, with the means to undo a failed change.
 * keep_old_bytes saves what a write will cover, reserve_for_write finds out beforehand whether the
 * space can be had, and put_old_bytes_back restores both the bytes and the length. The writes go
 * through write_all_at, which takes explicit offsets, so the descriptor's own position is neither
 * used nor moved. Failures travel as errno until a function with an error string turns them into
 * text.
 */
#include "platform/files/private/in_place_rewrite_posix.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"

namespace zam::platform {
namespace {

// A limit that cannot be read counts as no limit.
bool beyond_size_limit(std::uint64_t bytes) {
  struct rlimit limit {};
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         bytes > static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

// On failure errno holds the reason, and the bytes before the failing point may already be
// written.
bool write_all_at(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = retry_interrupted(
        [&] { return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
    if (n < 0) {
      return false;
    }
    // No progress would repeat this loop for ever, so it is reported as a full disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool reserve_for_write(int fd,
                       std::uint64_t old_size,
                       std::uint64_t offset,
                       std::string_view bytes,
                       const std::string& target,
                       std::string& error) {
  const std::uint64_t end = offset + bytes.size();
  // The limit is not applied by fallocate, and a write past it would fail
  // only once the old bytes before it were gone.  It holds for where a write
  // ends, whatever the file's size: a file that is already larger than the
  // limit takes no bytes beyond it.
  if (beyond_size_limit(end)) {
    error = system_error_text(target, EFBIG);
    return false;
  }
  if (bytes.empty()) {
    return true;
  }
  // KEEP_SIZE leaves the visible length alone, so a reservation needs no cutting back if the write
  // never happens.
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(bytes.size())) == 0) {
    return true;
  }
  // Only a missing fallocate leads on to the fallback below; a full disk, for one, is final.
  if (errno != EOPNOTSUPP && errno != ENOSYS) {
    error = system_error_text(target, errno);
    return false;
  }
  if (end <= old_size) {
    return true;
  }
  // Only the part past the old end is written now, so no old byte is touched. With old_size 100,
  // offset 80 and 50 bytes, from is 100 and the last 30 bytes go out.
  const std::uint64_t from = offset > old_size ? offset : old_size;
  if (!write_all_at(fd, bytes.substr(static_cast<std::size_t>(from - offset)), from)) {
    // Saved because ftruncate may overwrite errno.
    const int err = errno;
    const int cut = ftruncate(fd, static_cast<off_t>(old_size));
    static_cast<void>(cut);  // the old bytes are whole either way
    error = system_error_text(target, err);
    return false;
  }
  return true;
}

bool keep_old_bytes(int fd,
                    std::uint64_t old_size,
                    std::uint64_t offset,
                    std::size_t count,
                    OldBytes& old) {
  old = OldBytes{};
  old.offset = offset;
  old.file_size = old_size;
  // Bytes past the old end have nothing to save: with old_size 100, offset 80 and count 50, end is
  // 100 and 20 bytes are kept.
  const std::uint64_t end = offset + count < old_size ? offset + count : old_size;
  if (offset >= end) {
    // Nothing was covered, but kept must still be true so that the restore cuts the file back to
    // its old length.
    old.kept = true;
    return true;
  }
  old.bytes.resize(static_cast<std::size_t>(end - offset));
  const long got = read_full_at(fd, old.bytes.data(), old.bytes.size(), static_cast<long>(offset));
  // A short read counts as failure, since a partial copy could not restore the range.
  old.kept = got == static_cast<long>(old.bytes.size());
  if (!old.kept) {
    old.bytes.clear();
  }
  return old.kept;
}

bool put_old_bytes_back(int fd, const OldBytes& old) {
  return old.kept && write_all_at(fd, old.bytes, old.offset) &&
         ftruncate(fd, static_cast<off_t>(old.file_size)) == 0;
}

bool overwrite_file(int fd, std::string_view text, const std::string& target, std::string& error) {
  // The cut comes after the write and removes the old tail when the new text is shorter.
  if (!write_all_at(fd, text, 0) || ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
    error = system_error_text(target, errno);
    return false;
  }
  return true;
}

}  // namespace zam::platform
