// Where the console, the keyboard and the speaker really go.  The program
// chooses a backend once (choose_backend); tests install their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/console/console.h"

namespace zam::platform {

class Backend : public ConsoleObserver {
 public:
  ~Backend() override = default;

  // Attaches to the console (sets itself as observer) and prepares the device.
  virtual void start(Console& console) = 0;
  // Puts the current frame on the device now (a no-op in memory).
  virtual void flush() = 0;

  // Waits for one BIOS key code, flushing the frame first.  nullopt when no
  // key can ever come (end of scripted input).
  virtual std::optional<std::uint16_t> wait_key() = 0;
  // Whether a key is waiting right now, without taking it.
  virtual bool key_waiting() = 0;

  // Speaker: a tone until silence(); wait_ms flushes the frame and waits.
  virtual void tone(int freq_hz) = 0;
  virtual void silence() = 0;
  virtual void wait_ms(int delay_ms) = 0;

  // Hands the terminal to a child process (cooked mode, cursor shown, the
  // terminal cleared and first_line with CR LF at its top when not empty) and
  // takes it back with a full redraw.  suspend() returns false when there is
  // no terminal to hand over.
  virtual bool suspend(std::string_view first_line) = 0;
  virtual void resume() = 0;

  // The process is ending: restore the terminal, or write the final screen.
  // Called once, by end_process.
  virtual void shutdown() = 0;

  // Whether this backend drives a real terminal.
  virtual bool is_terminal() const = 0;
};

// What the process shows on the console: a bulletin run can do without a
// terminal; the configuration editor on a terminal needs one it can draw on.
enum class ConsoleUse { bulletin_run, editor };

// Tells choose_backend what the console is for; call it before the console's
// first use (the default is a bulletin run).
void set_console_use(ConsoleUse use);
ConsoleUse console_use();

// Whether a backend without a terminal writes the final screen to standard
// output when the process ends (the default); a run told to be quiet, or one
// that gives standard output to other text, turns it off.  The lines on
// standard error are written either way.
void set_final_screen_written(bool written);
bool final_screen_written();

// Chooses the backend for this process.  On a POSIX system, a bulletin run: the terminal backend
// when standard input and standard output are both terminals and TERM allows
// cursor addressing, else the headless backend.  The editor: when standard
// input is a terminal, the terminal backend drawing on it (through /dev/tty
// when standard output is something else); when TERM allows no cursor
// addressing, or /dev/tty is not standard input's terminal, it ends the
// process with exit code 4 and says why.  Without a terminal on standard
// input the editor is headless too (its keys are a script).  On Windows: the
// console backend when standard input and output are a console, else headless.
std::unique_ptr<Backend> choose_backend();

// Whether choose_backend would give a bulletin run the headless backend (no
// terminal or console to draw on), asked without starting any backend.
bool bulletin_run_is_headless();

// Installs a backend (replacing any other) and starts it on console().
void install_backend(std::unique_ptr<Backend> backend);

// The backend in use; starts the chosen one on first use.
Backend& backend();

// Whether a backend has been started (the console is in use).
bool backend_started();

// Calls shutdown() on the backend in use, once; later calls, and calls with
// no backend started, do nothing.  end_process uses it.
void shutdown_backend();

}  // namespace zam::platform
