/*
 * Reads the kernel's link to the running program, and falls back on argv0 as it was given when
 * that fails.
 */
#include <limits.h>
#include <unistd.h>

#include "platform/process/program_file.h"

namespace zam::platform {

std::string locate_program_file(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    return std::string(buffer, static_cast<std::size_t>(n));
  }
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

}  // namespace zam::platform
