#include "platform/backend/keyboard.h"

#include <optional>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/process/exit_codes.h"

namespace zam::platform {

namespace {

// The scan code that read_char owes after handing out a 0, and the backend
// whose key it came from: a backend put in place afterwards owes nothing.
std::optional<int> pending_scan_code;
const Backend* pending_from = nullptr;

bool owes_scan_code() {
  if (pending_scan_code && pending_from != &backend()) {
    pending_scan_code.reset();
  }
  return pending_scan_code.has_value();
}

}  // namespace

std::uint16_t wait_key() {
  return wait_key("");
}

std::uint16_t wait_key(const std::string& why_wanted) {
  const std::optional<std::uint16_t> key = backend().wait_key();
  if (!key) {
    if (!why_wanted.empty()) {
      defer_error_message(why_wanted);
    }
    defer_error_message(
        "no keyboard: the configuration editor needs a terminal, or keys on standard input");
    end_process(exit_code::no_keyboard);
  }
  return *key;
}

bool key_waiting() {
  // The second half of a function or cursor key is a key still to be read.
  return owes_scan_code() || backend().key_waiting();
}

int read_char() {
  if (owes_scan_code()) {
    const int scan = *pending_scan_code;
    pending_scan_code.reset();
    return scan;
  }
  const std::uint16_t key = wait_key();
  if ((key & 0xFF) == 0) {
    pending_scan_code = key >> 8;
    pending_from = &backend();
    return 0;
  }
  return key & 0xFF;
}

void drain_keyboard() {
  while (key_waiting()) {
    read_char();
  }
}

}  // namespace zam::platform
