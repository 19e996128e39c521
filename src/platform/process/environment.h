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

// The value, or nullopt when the variable is not set or is empty (a variable
// set to nothing asks for nothing).
inline std::optional<std::string> get_non_empty_env(const std::string& name) {
  std::optional<std::string> value = get_env(name);
  if (value && value->empty()) {
    return std::nullopt;
  }
  return value;
}

// True when NO_COLOR asks for no colour: set and not empty.
inline bool no_color_requested() {
  return get_non_empty_env("NO_COLOR").has_value();
}

}  // namespace zam::platform
