// The one way the process ends, and what it writes on its way out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zam::platform {

// A line for standard error, written after the screen has been left, so that
// it is not drawn over or hidden by the final frame.  It is written with
// "zam: " in front unless it begins with that already.
void defer_error_message(std::string line);

// What the run did, for the one line that ends a headless run, so that a log
// gathering many nightly runs can be read line by line:
//   zam: 2026-12-24 03:00:01 exit code 0: <summary>
// with the local date and time at the end.  The last summary set counts; no
// summary set (or nullopt set last), or a backend that drives a terminal,
// writes no such line.
void set_run_summary(std::optional<std::string> summary);

// Bytes of the run's own for standard output, in place of the final screen,
// which is then not written.  Without a terminal (standard output a file or a
// pipe) they are written now: false, with error set ("standard output:
// <reason>"), when they cannot be.  On a terminal they are kept and written
// as the process ends, once the terminal is given back; a failure then is
// named on standard error.
bool write_in_place_of_final_screen(std::string_view bytes, std::string& error);

// Ends the process: shuts the backend down (terminal restored, or the final
// screen written to standard output), flushes and closes the text streams,
// writes the deferred error lines and then any run summary line, and exits
// with code.
[[noreturn]] void end_process(int code);

// Test seam: when set, end_process calls it instead of exiting.  The hook must
// not return (a test hook throws).
void set_end_process_hook(std::function<void(int)> hook);

}  // namespace zam::platform
