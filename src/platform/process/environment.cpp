/*
 * Copies the value out, since getenv's pointer may not survive a later change to the environment.
 */
#include "platform/process/environment.h"

#include <cstdlib>

namespace zam::platform {

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace zam::platform
