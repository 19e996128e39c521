/*
 * Collects what a run has to say at its end and writes it out in a fixed order. The accessors at
 * the top each hold one piece of state, which the public functions fill while the run goes on.
 * end_process shuts the backend down first, then writes the kept output, the deferred lines and
 * the summary, and hands the code to the hook or to exit.
 */
#include "platform/backend/end_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/process/fd_io.h"
#include "platform/process/standard_text.h"

namespace zam::platform {

namespace {

constexpr std::string_view message_prefix = "zam: ";

// A static inside the function is built on first use, so a caller that runs during static
// initialisation finds it ready.
std::optional<std::string>& stored_summary() {
  static std::optional<std::string> summary;
  return summary;
}

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[32] = "";
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0) {
    return "(no local time)";
  }
  return text;
}

std::vector<std::string>& deferred_lines() {
  static std::vector<std::string> lines;
  return lines;
}

// What a terminal run writes to standard output once the terminal is given back.
std::string& kept_output() {
  static std::string output;
  return output;
}

constexpr int standard_output_fd = 1;

std::function<void(int)>& end_hook() {
  static std::function<void(int)> hook;
  return hook;
}

}  // namespace

void defer_error_message(std::string line) {
  if (!line.starts_with(message_prefix)) {
    line.insert(0, message_prefix);
  }
  deferred_lines().push_back(std::move(line));
}

void set_run_summary(std::optional<std::string> summary) {
  stored_summary() = std::move(summary);
}

bool write_in_place_of_final_screen(std::string_view bytes, std::string& error) {
  // Cleared before the write is tried, so a failed write does not bring the final screen back.
  set_final_screen_written(false);
  if (backend().is_terminal()) {
    kept_output() += bytes;
    return true;
  }
  // write_all goes to the descriptor, past the stdio buffer, so text still held there must go out
  // first to keep its place.
  std::fflush(stdout);
  if (!write_all(standard_output_fd, bytes)) {
    error = std::string("standard output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void end_process(int code) {
  shutdown_backend();
  std::fflush(stdout);
  // This stands before the loop over the deferred lines because a failed write adds one of its
  // own.
  if (!kept_output().empty()) {
    if (!write_all(standard_output_fd, kept_output())) {
      defer_error_message(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    kept_output().clear();
  }
  for (const std::string& line : deferred_lines()) {
    write_text(stderr, line + "\n");
  }
  // A hook that throws leaves the process alive; with the lines cleared, a later call does not
  // write them twice.
  deferred_lines().clear();
  // A run that ends before its screen is used (GTPATH unset) is judged by
  // where the screen would have gone.
  const bool headless = backend_started() ? !backend().is_terminal() : bulletin_run_is_headless();
  if (stored_summary() && headless) {
    write_text(stderr, std::string(message_prefix) + local_time_text() + " exit code " +
                           std::to_string(code) + ": " + *stored_summary() + "\n");
  }
  std::fflush(stderr);
  if (end_hook()) {
    end_hook()(code);
    // The hook must not return; make sure the process ends anyway.
    std::abort();
  }
  std::exit(code);
}

void set_end_process_hook(std::function<void(int)> hook) {
  end_hook() = std::move(hook);
}

}  // namespace zam::platform
