/*
 * Serves the headless streams on POSIX through the shared descriptor helpers, and polls with a
 * zero timeout so that asking for input never waits.
 */
#include <poll.h>

#include "platform/backend/headless_io.h"
#include "platform/process/fd_io.h"

namespace zam::platform {

void prepare_input(int) {}

long read_input(int fd, char* buffer, std::size_t size) {
  return read_some(fd, buffer, size);
}

bool input_ready(int fd) {
  pollfd pfd{fd, POLLIN, 0};
  return retry_interrupted([&] { return ::poll(&pfd, 1, 0); }) > 0;
}

void write_output(int fd, const std::string& bytes) {
  write_all(fd, bytes);
}

}  // namespace zam::platform
