/*
 * Passes each request for the date, the time or a wait to the installed ClockSource, or to the
 * system_ functions while there is none. The choice is made anew at every call, so a change of
 * source takes effect from the next one.
 */
#include "platform/process/clock.h"

#include "platform/process/system_clock.h"

namespace zam::platform {

namespace {

ClockSource* installed_source = nullptr;

}  // namespace

LocalDate local_date() {
  return installed_source != nullptr ? installed_source->local_date() : system_local_date();
}

LocalTime local_time() {
  return installed_source != nullptr ? installed_source->local_time() : system_local_time();
}

long long monotonic_ms() {
  return installed_source != nullptr ? installed_source->monotonic_ms() : system_monotonic_ms();
}

long long coarse_monotonic_ms() {
  return installed_source != nullptr ? installed_source->monotonic_ms()
                                     : system_coarse_monotonic_ms();
}

int coarse_lag_ms() {
  // With a source installed both monotonic readings are the same call, hence no lag.
  return installed_source != nullptr ? 0 : system_coarse_lag_ms();
}

void sleep_ms(int delay_ms) {
  if (installed_source != nullptr) {
    installed_source->sleep_ms(delay_ms);
  } else {
    system_sleep_ms(delay_ms);
  }
}

ClockSource* set_clock_source(ClockSource* source) {
  ClockSource* previous = installed_source;
  installed_source = source;
  return previous;
}

}  // namespace zam::platform
