// The PC speaker and the millisecond wait.
#pragma once

#include <functional>

namespace zam::platform {

void sound(int freq_hz);
void nosound();
// Waits delay_ms milliseconds; the current frame is shown meanwhile.
void delay(int delay_ms);

// The real wait the terminal and headless backends use for delay(): sleeps
// delay_ms milliseconds, or calls the test clock when one is set.
void sleep_ms(int delay_ms);
// Test seam: replaces the clock of the waits (an empty function restores the
// real one), so that tests need not sleep.
void set_sleep_for_testing(std::function<void(int delay_ms)> sleeper);

}  // namespace zam::platform
