/*
 * Judges a write by handing the file's owner, the folder's owner and mode, and our effective uid
 * to may_follow_link. The folder is examined through its open descriptor, not looked up again by
 * path. If its status cannot be read, the write is refused too.
 */
#include "platform/files/private/protected_files_posix.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files/private/link_rule.h"
#include "platform/files/system_error_text.h"

namespace zam::platform {

bool may_write_in_folder(int dir_fd,
                         const struct stat& st,
                         const std::string& target,
                         std::string& error) {
  struct stat dir {};
  if (fstat(dir_fd, &dir) != 0) {
    error = system_error_text(target, errno);
    return false;
  }
  // The same rule as for a link, with the file's owner in the link's place.
  const LinkPlace place{st.st_uid, dir.st_uid, dir.st_mode, geteuid()};
  if (may_follow_link(place)) {
    return true;
  }
  // The file type only picks the wording; the decision above does not depend on it.
  const bool fifo = S_ISFIFO(st.st_mode);
  error = target + ": " + (fifo ? "a FIFO" : "a file") + " of uid " + std::to_string(st.st_uid) +
          ", in a sticky world-writable folder of uid " + std::to_string(dir.st_uid) +
          ", and we are uid " + std::to_string(geteuid()) + ": not written, as the kernel's " +
          (fifo ? "protected_fifos" : "protected_regular") + " rule refuses";
  return false;
}

}  // namespace zam::platform
