#include "bulletin/run_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backend/backend.h"
#include "platform/backend/end_process.h"
#include "platform/process/fd_io.h"

namespace zam::bulletin {
namespace {

constexpr int standard_output_fd = 1;

struct RunReport {
  std::optional<std::string> summary;
  // What a terminal run writes to standard output once the terminal is
  // given back.
  std::string kept_output;
};

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[32] = "";
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0) {
    return "(no local time)";
  }
  return text;
}

platform::LastWords last_words(RunReport& report, int code) {
  platform::LastWords words;
  words.standard_output = std::move(report.kept_output);
  report.kept_output.clear();
  // A run that ends before its screen is used (GTPATH unset) is judged by
  // where the screen would have gone.
  const bool headless = platform::backend_started() ? !platform::backend().is_terminal()
                                                    : platform::bulletin_run_is_headless();
  if (report.summary && headless) {
    words.standard_error = "zam: " + local_time_text() + " exit code " + std::to_string(code) +
                           ": " + *report.summary + "\n";
  }
  return words;
}

// The report, handed to the end of the process from the first time the run
// says anything.
RunReport& report() {
  static RunReport the_report;
  static const bool handed = [] {
    platform::set_last_words([](int code) { return last_words(the_report, code); });
    return true;
  }();
  (void)handed;
  return the_report;
}

}  // namespace

void set_run_summary(std::optional<std::string> summary) {
  report().summary = std::move(summary);
}

bool write_in_place_of_final_screen(std::string_view bytes, std::string& error) {
  platform::set_final_screen_written(false);
  if (platform::backend().is_terminal()) {
    report().kept_output += bytes;
    return true;
  }
  std::fflush(stdout);
  if (!platform::write_all(standard_output_fd, bytes)) {
    error = std::string("standard output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zam::bulletin
