#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/terminal_backend.h"
#include "platform/process/environment.h"
#include "platform/process/exit_codes.h"

namespace zam::platform {

namespace {

[[noreturn]] void refuse_editor(const std::string& why) {
  defer_error_message("zam: the configuration editor " + why);
  end_process(exit_code::no_keyboard);
}

// The terminal on standard input, opened for drawing when standard output
// goes elsewhere (a pipe, a file).  /dev/tty is that terminal when it is the
// session's controlling terminal.
int open_input_terminal() {
  if (tcgetsid(STDIN_FILENO) != getsid(0)) {
    refuse_editor(
        "cannot draw on the terminal: standard input is not this session's terminal (/dev/tty)");
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refuse_editor(std::string("cannot draw on the terminal: /dev/tty: ") + std::strerror(errno));
  }
  return fd;
}

}  // namespace

bool bulletin_run_is_headless() {
  const std::optional<std::string> term = get_env("TERM");
  return !(isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 &&
           cursor_addressing_from_env(term ? term->c_str() : nullptr));
}

std::unique_ptr<Backend> choose_backend() {
  const bool input_terminal = isatty(STDIN_FILENO) == 1;
  const bool output_terminal = isatty(STDOUT_FILENO) == 1;
  const std::optional<std::string> term = get_env("TERM");
  const bool addressing = cursor_addressing_from_env(term ? term->c_str() : nullptr);
  if (console_use() == ConsoleUse::editor && input_terminal) {
    if (!addressing) {
      refuse_editor("needs a terminal with cursor addressing (" +
                    (term ? "TERM=" + *term : std::string("TERM is not set")) + ")");
    }
    if (output_terminal) {
      return std::make_unique<TerminalBackend>();
    }
    // Kept open for the life of the process, as standard output would be.
    return std::make_unique<TerminalBackend>(STDIN_FILENO, open_input_terminal());
  }
  if (!bulletin_run_is_headless()) {
    return std::make_unique<TerminalBackend>();
  }
  return std::make_unique<HeadlessBackend>();
}

}  // namespace zam::platform
