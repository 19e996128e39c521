/*
 * Names the error number it is given and doesn't look at errno itself.
 */
#include "platform/files/system_error_text.h"

#include <cstring>

namespace zam::platform {

std::string system_error_text(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

}  // namespace zam::platform
