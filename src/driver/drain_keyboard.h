// Discarding keys typed ahead, before a screen waits for its first key.
#pragma once

namespace zam::driver {

// Reads and discards every key that is waiting, without echo; a function or
// cursor key that reads as two codes is discarded whole.  Returns at once when
// nothing is waiting (always so headless, where stdin keys are a script).
void drain_keyboard();

}  // namespace zam::driver
