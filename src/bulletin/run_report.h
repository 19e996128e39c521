// What a bulletin run reports as the process ends: the one line that ends a
// headless run's log, and the run's own bytes for standard output.  The
// platform ends the process and writes what this hands it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zam::bulletin {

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

}  // namespace zam::bulletin
