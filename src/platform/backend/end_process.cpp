#include "platform/backend/end_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/process/fd_io.h"
#include "platform/process/standard_text.h"

namespace zam::platform {

namespace {

constexpr std::string_view message_prefix = "zam: ";
constexpr int standard_output_fd = 1;

std::vector<std::string>& deferred_lines() {
  static std::vector<std::string> lines;
  return lines;
}

std::function<LastWords(int)>& last_words_source() {
  static std::function<LastWords(int)> source;
  return source;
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

void set_last_words(std::function<LastWords(int code)> source) {
  last_words_source() = std::move(source);
}

void end_process(int code) {
  shutdown_backend();
  std::fflush(stdout);
  const LastWords words = last_words_source() ? last_words_source()(code) : LastWords{};
  if (!words.standard_output.empty() && !write_all(standard_output_fd, words.standard_output)) {
    defer_error_message(std::string("cannot write to standard output: ") + std::strerror(errno));
  }
  for (const std::string& line : deferred_lines()) {
    write_text(stderr, line + "\n");
  }
  deferred_lines().clear();
  if (!words.standard_error.empty()) {
    write_text(stderr, words.standard_error);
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
