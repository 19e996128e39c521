/*
 * Calls read_char only after key_waiting reports a key, discarding each result.
 */
#include "driver/drain_keyboard.h"

#include "platform/keyboard.h"

namespace zam::driver {

void drain_keyboard() {
  while (platform::key_waiting()) {
    platform::read_char();
  }
}

}  // namespace zam::driver
