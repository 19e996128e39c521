#include <unistd.h>

#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/terminal_backend.h"

namespace zam::platform {

std::unique_ptr<Backend> choose_backend() {
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
    return std::make_unique<TerminalBackend>();
  }
  return std::make_unique<HeadlessBackend>();
}

}  // namespace zam::platform
