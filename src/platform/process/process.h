// The process: its program file, and the one way it ends.
#pragma once

#include <functional>
#include <string>

namespace zam::platform {

// Resolves the running program file once: /proc/self/exe, else argv0.
// Later reads keep the first answer, because after a save /proc/self/exe
// names a deleted file.
void init_program_path(const char* argv0);
const std::string& program_path();
// For tests and zamcfg, which work on some other program file.
void set_program_path(std::string path);

// How many processors this process may run on (its affinity mask), at
// least 1.
int usable_processors();

// A line for standard error, written after the screen has been left, so that
// it is not drawn over or hidden by the final frame.
void defer_error_message(std::string line);

// Ends the process: shuts the backend down (terminal restored, or the final
// screen written to standard output), flushes and closes the text streams,
// writes the deferred error lines, and exits with code.
[[noreturn]] void end_process(int code);

// Test seam: when set, end_process calls it instead of exiting.  The hook must
// not return (a test hook throws ProcessEnded).
struct ProcessEnded {
  int code = 0;
};
void set_end_process_hook(std::function<void(int)> hook);

}  // namespace zam::platform
