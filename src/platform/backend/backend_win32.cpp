/*
 * Picks the backend by asking the system whether the standard handles are consoles, with
 * console_use() consulted only when they are not both consoles; every case left over runs
 * headless.
 */
#include <windows.h>

#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/console_backend_win32.h"
#include "platform/backend/end_process.h"
#include "platform/backend/headless_backend.h"
#include "platform/files/wide_path_win32.h"
#include "platform/process/exit_codes.h"

namespace zam::platform {

namespace {

// GetConsoleMode fails on a file or pipe, so its success is the test and the mode is dropped.
bool is_console_input(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// GetConsoleMode accepts input handles too; only a screen buffer passes this query.
bool is_console_output(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(handle, &info) != 0;
}

// The console's screen, for the editor when standard output goes elsewhere
// (a file, a pipe).  Kept open for the life of the process.
HANDLE open_console_output() {
  // CONOUT$ names the console's screen even when standard output is redirected; the size query in
  // is_console_output needs GENERIC_READ.
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE || !is_console_output(output)) {
    defer_error_message("zam: the configuration editor cannot draw on the console: " +
                        win32_error_text("CONOUT$", GetLastError()));
    end_process(exit_code::no_keyboard);
  }
  return output;
}

}  // namespace

bool bulletin_run_is_headless() {
  // Must agree with the first test in choose_backend, or a bulletin run would be told the wrong
  // backend.
  return !(is_console_input(GetStdHandle(STD_INPUT_HANDLE)) &&
           is_console_output(GetStdHandle(STD_OUTPUT_HANDLE)));
}

std::unique_ptr<Backend> choose_backend() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool input_console = is_console_input(input);
  const bool output_console = is_console_output(output);
  if (input_console && output_console) {
    return std::make_unique<Win32ConsoleBackend>(input, output);
  }
  // With output sent to a file, the editor still draws, while a bulletin run falls through to
  // headless.
  if (console_use() == ConsoleUse::editor && input_console) {
    return std::make_unique<Win32ConsoleBackend>(input, open_console_output());
  }
  return std::make_unique<HeadlessBackend>();
}

}  // namespace zam::platform
