// The system's clock, one way per system, behind the test seams of
// environment.h (local_date) and speaker.h (sleep_ms).
#pragma once

#include "platform/process/environment.h"

namespace zam::platform {

// Today's local date with the time zone applied.
LocalDate system_local_date();
// Sleeps delay_ms milliseconds (nothing for 0 or less), through interruptions.
void system_sleep_ms(int delay_ms);

}  // namespace zam::platform
