// Environment variables and the local clock.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zam::platform {

// The value, or nullopt when the variable is not set.
std::optional<std::string> get_env(const std::string& name);
// Sets (or, with nullopt, removes) a variable in our own environment, which
// child processes inherit.
void set_env(const std::string& name, const std::optional<std::string>& value);

// The local date: year counted from 1900, month 0 to 11, day 1 to 31.
struct LocalDate {
  int years_since_1900 = 0;
  int month0 = 0;
  int day = 1;
};
LocalDate local_date();
// Test seam: replaces the clock (an empty function restores the real one).
void set_clock_for_testing(std::function<LocalDate()> clock);

}  // namespace zam::platform
