#include <cerrno>
#include <ctime>

#include "platform/process/system_clock.h"

namespace zam::platform {

LocalDate system_local_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    // Only a time beyond the range of struct tm fails; keep the epoch's date.
    return LocalDate{70, 0, 1};
  }
  return LocalDate{local.tm_year, local.tm_mon, local.tm_mday};
}

void system_sleep_ms(int delay_ms) {
  if (delay_ms <= 0) {
    return;
  }
  timespec left{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace zam::platform
