#include <ctime>

#include "platform/process/fd_io.h"
#include "platform/process/system_clock.h"

namespace zam::platform {

namespace {

// The coarse clock is used only when its ticks are no longer than this.
constexpr long max_coarse_tick_ns = 16 * 1000000L;

struct CoarseClock {
  clockid_t id = CLOCK_MONOTONIC;
  int lag_ms = 0;
};

CoarseClock choose_coarse_clock() {
  CoarseClock clock;
#ifdef CLOCK_MONOTONIC_COARSE
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) == 0 && resolution.tv_sec == 0 &&
      resolution.tv_nsec <= max_coarse_tick_ns) {
    clock.id = CLOCK_MONOTONIC_COARSE;
    clock.lag_ms = static_cast<int>((resolution.tv_nsec + 999999L) / 1000000L);
  }
#endif
  return clock;
}

const CoarseClock& coarse_clock() {
  static const CoarseClock clock = choose_coarse_clock();
  return clock;
}

long long read_ms(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return static_cast<long long>(now.tv_sec) * 1000LL + now.tv_nsec / 1000000L;
}

}  // namespace

LocalDate system_local_date() {
  return system_local_time().date;
}

LocalTime system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    // Only a time beyond the range of struct tm fails; keep the epoch.
    return LocalTime{LocalDate{70, 0, 1}};
  }
  return LocalTime{LocalDate{local.tm_year, local.tm_mon, local.tm_mday}, local.tm_hour,
                   local.tm_min, local.tm_sec, static_cast<int>(local.tm_gmtoff / 60)};
}

long long system_monotonic_ms() {
  return read_ms(CLOCK_MONOTONIC);
}

long long system_coarse_monotonic_ms() {
  return read_ms(coarse_clock().id);
}

int system_coarse_lag_ms() {
  return coarse_clock().lag_ms;
}

void system_sleep_ms(int delay_ms) {
  if (delay_ms <= 0) {
    return;
  }
  // An interrupted sleep goes on with the time that was left.
  timespec left{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
  retry_interrupted([&] { return nanosleep(&left, &left); });
}

}  // namespace zam::platform
