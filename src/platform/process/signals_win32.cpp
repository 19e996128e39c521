// Fatal signals on Windows: there are none to catch in the POSIX sense (a
// console's Ctrl+C is the backend's), so the registry of temporary files is
// not kept either.
#include "platform/process/signals.h"

namespace zam::platform {

void install_fatal_signal_handlers() {}

void set_terminal_restorer(void (*)()) {}

void restore_inherited_signals() {}

void block_signals() {}

void unblock_signals() {}

void hold_fatal_signals() {}

void release_fatal_signals() {}

int register_temporary_file(int, const std::string&) {
  return -1;
}

void forget_temporary_file(int) {}

}  // namespace zam::platform
