/*
 * Passes tones and delays to the current backend, while sleep_ms waits on the system clock unless
 * a test has set a sleeper.
 */
#include "platform/process/speaker.h"

#include "platform/backend/backend.h"
#include "platform/process/system_clock.h"

namespace zam::platform {

namespace {

std::function<void(int)>& test_sleeper() {
  static std::function<void(int)> sleeper;
  return sleeper;
}

}  // namespace

void sound(int freq_hz) {
  backend().tone(freq_hz);
}

void nosound() {
  backend().silence();
}

void delay(int delay_ms) {
  backend().wait_ms(delay_ms);
}

void sleep_ms(int delay_ms) {
  // An empty function counts as none set, which is how a test restores the real wait.
  if (test_sleeper()) {
    test_sleeper()(delay_ms);
    return;
  }
  system_sleep_ms(delay_ms);
}

void set_sleep_for_testing(std::function<void(int delay_ms)> sleeper) {
  test_sleeper() = std::move(sleeper);
}

}  // namespace zam::platform
