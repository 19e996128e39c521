#include <windows.h>

#include <ctime>

#include "platform/process/system_clock.h"

namespace zam::platform {

LocalDate system_local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_s(&local, &now) != 0) {
    // Only a time beyond the range of struct tm fails; keep the epoch's date.
    return LocalDate{70, 0, 1};
  }
  return LocalDate{local.tm_year, local.tm_mon, local.tm_mday};
}

void system_sleep_ms(int delay_ms) {
  if (delay_ms > 0) {
    Sleep(static_cast<DWORD>(delay_ms));
  }
}

}  // namespace zam::platform
