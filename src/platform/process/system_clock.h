// The system's own clock, behind clock.h; one implementation per system.
#pragma once

#include "platform/process/clock.h"

namespace zam::platform::system_clock {

LocalDate local_date();
long long monotonic_ms();
long long coarse_monotonic_ms();
int coarse_lag_ms();
void sleep_ms(int delay_ms);

}  // namespace zam::platform::system_clock
