// The keyboard services, BIOS style.  A key code is 16 bits: scan code in the
// high byte, character in the low byte; keys.h names them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/keys.h"

namespace zam::platform {

// Waits for one key code.  When no key can ever come (headless, input ended)
// it writes "no keyboard: ..." to standard error and ends the process with
// exit code 4.
std::uint16_t wait_key();
// The same, for a key that the program cannot do without: when none can come,
// the line why_wanted goes to standard error first, to say what the key was
// for and what to do instead.
std::uint16_t wait_key(const std::string& why_wanted);

// Whether a key is waiting: one typed ahead, or the scan code that read_char
// still owes.
bool key_waiting();

// One character without echo, DOS style: a key whose character byte is 0
// (function and cursor keys) gives 0, and its scan code on the next call.
int read_char();

// Reads and discards every key that is waiting, without echo; a function or
// cursor key that reads as two codes is discarded whole.  Returns at once when
// nothing is waiting (always so headless, where stdin keys are a script).
void drain_keyboard();

}  // namespace zam::platform
