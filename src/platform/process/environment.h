// Environment variables: every one the program reads is read through get_env.
#pragma once

#include <optional>
#include <string>

namespace zam::platform {

// The value, or nullopt when the variable is not set.
std::optional<std::string> get_env(const std::string& name);
// Sets (or, with nullopt, removes) a variable in our own environment, which
// child processes inherit.
void set_env(const std::string& name, const std::optional<std::string>& value);

// True when NO_COLOR asks for no colour: set and not empty.
inline bool no_color_requested() {
  const std::optional<std::string> value = get_env("NO_COLOR");
  return value && !value->empty();
}

}  // namespace zam::platform
