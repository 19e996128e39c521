/*
 * Passes each call to whichever backend is in place at that moment; no state is kept here.
 */
#include "platform/backend/speaker.h"

#include "platform/backend/backend.h"

namespace zam::platform {

void sound(int freq_hz) {
  backend().tone(freq_hz);
}

void nosound() {
  backend().silence();
}

void delay(int delay_ms) {
  backend().wait_ms(delay_ms);
}

}  // namespace zam::platform
