// The system's own clock behind clock.h, one way per system.
#pragma once

#include "platform/process/clock.h"

namespace zam::platform {

// Today's local date with the time zone applied.
LocalDate system_local_date();
// The local date and time with the zone's offset from UTC.
LocalTime system_local_time();
// Milliseconds from an arbitrary start; never goes back.
long long system_monotonic_ms();
// The cheap reading, and how far behind it may be.
long long system_coarse_monotonic_ms();
int system_coarse_lag_ms();
// Sleeps delay_ms milliseconds (nothing for 0 or less), through interruptions.
void system_sleep_ms(int delay_ms);

}  // namespace zam::platform
