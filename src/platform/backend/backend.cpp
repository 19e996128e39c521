/*
 * Owns the process's one console screen and its one backend. The first call of backend() or
 * console() chooses a backend and starts it on that screen through install_backend; later calls
 * return the same pair.
 */
#include "platform/backend/backend.h"

#include <cstdlib>

namespace zam::platform {

namespace {

Console& console_instance() {
  static Console instance;
  return instance;
}

std::unique_ptr<Backend>& current_backend() {
  static std::unique_ptr<Backend> current;
  return current;
}

bool shut_down = false;

// backend() registers this after both statics have been built, so at exit it runs before either is
// destroyed.
void shutdown_at_exit() {
  shutdown_backend();
}

ConsoleUse use_of_console = ConsoleUse::bulletin_run;

bool final_screen_wanted = true;

}  // namespace

void set_console_use(ConsoleUse use) {
  use_of_console = use;
}

ConsoleUse console_use() {
  return use_of_console;
}

void set_final_screen_written(bool written) {
  final_screen_wanted = written;
}

bool final_screen_written() {
  return final_screen_wanted;
}

void install_backend(std::unique_ptr<Backend> backend) {
  Console& screen = console_instance();
  // Detached first, as the assignment below destroys the old backend, which the screen may still
  // hold as its observer.
  screen.set_observer(nullptr);
  current_backend() = std::move(backend);
  shut_down = false;
  if (current_backend()) {
    // Already stored, so a start() that calls console() or backend() does not choose a second one.
    current_backend()->start(screen);
  }
}

Backend& backend() {
  if (!current_backend()) {
    install_backend(choose_backend());
    // A process that leaves through exit() rather than end_process still
    // gets its terminal back, or its final screen written.
    static const bool registered = std::atexit(shutdown_at_exit) == 0;
    static_cast<void>(registered);
  }
  return *current_backend();
}

bool backend_started() {
  return current_backend() != nullptr;
}

void shutdown_backend() {
  if (current_backend() && !shut_down) {
    // Set before the call, so that a nested or later call, such as the exit handler's, does
    // nothing.
    shut_down = true;
    current_backend()->shutdown();
  }
}

Console& console() {
  if (!current_backend()) {
    backend();
  }
  return console_instance();
}

}  // namespace zam::platform
