// The PC speaker and the millisecond wait.
#pragma once

namespace zam::platform {

void sound(int freq_hz);
void nosound();
// Waits delay_ms milliseconds; the current frame is shown meanwhile.
void delay(int delay_ms);

}  // namespace zam::platform
