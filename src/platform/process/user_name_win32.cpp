/*
 * Answers nullopt for every id, without asking the system.
 */
#include "platform/process/user_name.h"

namespace zam::platform {

std::optional<std::string> user_name(unsigned) {
  return std::nullopt;
}

}  // namespace zam::platform
