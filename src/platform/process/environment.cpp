#include "platform/process/environment.h"

#include <cstdlib>
#include <ctime>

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

void set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

LocalDate local_date() {
  if (test_clock()) {
    return test_clock()();
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    // Only a time beyond the range of struct tm fails; keep the epoch's date.
    return LocalDate{70, 0, 1};
  }
  return LocalDate{local.tm_year, local.tm_mon, local.tm_mday};
}

void set_clock_for_testing(std::function<LocalDate()> clock) {
  test_clock() = std::move(clock);
}

}  // namespace zam::platform
