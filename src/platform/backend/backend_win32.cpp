#include <windows.h>

#include "platform/backend/backend.h"
#include "platform/backend/console_backend_win32.h"
#include "platform/backend/headless_backend.h"

namespace zam::platform {

std::unique_ptr<Backend> choose_backend() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleMode(input, &mode) != 0 && GetConsoleScreenBufferInfo(output, &info) != 0) {
    return std::make_unique<Win32ConsoleBackend>(input, output);
  }
  return std::make_unique<HeadlessBackend>();
}

}  // namespace zam::platform
