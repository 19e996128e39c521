// The one way the process ends, and the lines it writes on its way out.
#pragma once

#include <functional>
#include <string>

namespace zam::platform {

// A line for standard error, written after the screen has been left, so that
// it is not drawn over or hidden by the final frame.  It is written with
// "zam: " in front unless it begins with that already.
void defer_error_message(std::string line);

// What the process's owner has to say as it ends, given the exit code: bytes
// for standard output, written before the deferred lines, and lines for
// standard error (each ending in "\n"), written after them.
struct LastWords {
  std::string standard_output;
  std::string standard_error;
};
// Who holds them: the last source set counts; none, nothing more is written.
void set_last_words(std::function<LastWords(int code)> source);

// Ends the process: shuts the backend down (terminal restored, or the final
// screen written to standard output), flushes the text streams, writes the
// last words' standard output, the deferred error lines and the last words'
// standard error, and exits with code.
[[noreturn]] void end_process(int code);

// Test seam: when set, end_process calls it instead of exiting.  The hook must
// not return (a test hook throws).
void set_end_process_hook(std::function<void(int)> hook);

}  // namespace zam::platform
