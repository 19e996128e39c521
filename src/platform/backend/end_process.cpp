#include "platform/backend/end_process.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"

namespace zam::platform {

namespace {

constexpr std::string_view message_prefix = "zam: ";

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

void end_process(int code) {
  shutdown_backend();
  std::fflush(stdout);
  for (const std::string& line : deferred_lines()) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  deferred_lines().clear();
  // A run that ends before its screen is used (GTPATH unset) is judged by
  // where the screen would have gone.
  const bool headless = backend_started() ? !backend().is_terminal() : bulletin_run_is_headless();
  if (stored_summary() && headless) {
    std::fprintf(stderr, "%.*s%s exit code %d: %s\n", static_cast<int>(message_prefix.size()),
                 message_prefix.data(), local_time_text().c_str(), code, stored_summary()->c_str());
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
