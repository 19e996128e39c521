#include "platform/files/private/in_place_rewrite_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/private/kept_metadata_posix.h"
#include "platform/files/system_error_text.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

bool rewrite_in_place(int fd,
                      std::string_view text,
                      const struct stat& original,
                      bool keep_times,
                      const std::string& target,
                      std::string& error) {
  // Truncate, write, sync.  The space is set aside first where the file
  // system can, so that a full disk fails before the old text goes.
  const auto size = static_cast<off_t>(text.size());
  if (size > 0) {
    const int reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    static_cast<void>(reserved);
  }
  if (lseek(fd, 0, SEEK_SET) != 0 || !write_all(fd, text.data(), text.size()) ||
      ftruncate(fd, size) != 0) {
    error = system_error_text(target, errno);
    return false;
  }
  if (keep_times && !put_back_times(fd, original, target, error)) {
    return false;
  }
  if (fsync(fd) != 0) {
    error = system_error_text(target, errno);
    return false;
  }
  return true;
}

}  // namespace zam::platform
