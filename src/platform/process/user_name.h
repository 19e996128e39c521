// The login name of a user id, for messages that tell the sysop whom to ask.
#pragma once

#include <optional>
#include <string>

namespace zam::platform {

// nullopt when the system knows no such user (and on Windows, which has no
// user ids).
std::optional<std::string> user_name(unsigned uid);

}  // namespace zam::platform
