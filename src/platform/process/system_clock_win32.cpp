#include <windows.h>

#include <ctime>

#include "platform/process/system_clock.h"

namespace zam::platform {

LocalDate system_local_date() {
  return system_local_time().date;
}

LocalTime system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  if (localtime_s(&local, &now) != 0 || gmtime_s(&utc, &now) != 0) {
    // Only a time beyond the range of struct tm fails; keep the epoch.
    return LocalTime{LocalDate{70, 0, 1}};
  }
  // The two readings of one instant lie at most a day apart, across a year's
  // end at worst.
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) {
    days = local.tm_year > utc.tm_year ? 1 : -1;
  }
  const int offset =
      days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  return LocalTime{LocalDate{local.tm_year, local.tm_mon, local.tm_mday}, local.tm_hour,
                   local.tm_min, local.tm_sec, offset};
}

long long system_monotonic_ms() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<long long>(now.QuadPart / frequency * 1000 +
                                now.QuadPart % frequency * 1000 / frequency);
}

// The tick count costs next to nothing; it moves once a timer tick, which
// is at most about 16 ms.
long long system_coarse_monotonic_ms() {
  return static_cast<long long>(GetTickCount64());
}

int system_coarse_lag_ms() {
  return 16;
}

void system_sleep_ms(int delay_ms) {
  if (delay_ms > 0) {
    Sleep(static_cast<DWORD>(delay_ms));
  }
}

}  // namespace zam::platform
