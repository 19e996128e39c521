#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/standard_descriptors.h"

namespace zam::platform {

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free descriptor is this one, as those below it are open.
    const int opened = open("/dev/null", O_RDWR);
    if (opened != fd && opened >= 0) {
      close(opened);
    }
  }
}

}  // namespace zam::platform
