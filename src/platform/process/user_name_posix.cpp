/*
 * Looks a user id up in the system's user database.
 */
#include <pwd.h>

#include <vector>

#include "platform/process/user_name.h"

namespace zam::platform {

std::optional<std::string> user_name(unsigned uid) {
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown id can return 0 with found left null.
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr) {
    return std::nullopt;
  }
  // Copied, since pw_name points into buffer.
  return std::string(found->pw_name);
}

}  // namespace zam::platform
