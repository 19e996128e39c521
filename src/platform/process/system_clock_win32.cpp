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
