#include "platform/files/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace zam::platform {

std::string system_error_text(const std::string& path, int error_number) {
  // The path is only where the run happened to be: the file or folder is
  // fine, and what to change is the run's own limit.
  if (error_number == EMFILE) {
    return path + ": " + std::strerror(error_number) +
           " (this run is out of file descriptors: raise ulimit -n)";
  }
  if (error_number == ENFILE) {
    return path + ": " + std::strerror(error_number) + " (the system is out of file descriptors)";
  }
  return path + ": " + std::strerror(error_number);
}

}  // namespace zam::platform
