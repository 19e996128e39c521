#include "platform/process/environment.h"

#include <cstdlib>

#include "platform/process/system_clock.h"

namespace zam::platform {
namespace {

std::function<LocalDate()>& test_clock() {
  static std::function<LocalDate()> clock;
  return clock;
}

}  // namespace

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

LocalDate local_date() {
  if (test_clock()) {
    return test_clock()();
  }
  return system_local_date();
}

void set_clock_for_testing(std::function<LocalDate()> clock) {
  test_clock() = std::move(clock);
}

}  // namespace zam::platform
