#include "platform/process/process.h"

#include <limits.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend/backend.h"

namespace zam::platform {

namespace {

std::string& path_storage() {
  static std::string path;
  return path;
}

bool path_resolved = false;

std::vector<std::string>& deferred_lines() {
  static std::vector<std::string> lines;
  return lines;
}

std::function<void(int)>& end_hook() {
  static std::function<void(int)> hook;
  return hook;
}

}  // namespace

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

void init_program_path(const char* argv0) {
  if (path_resolved) {
    return;
  }
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    path_storage().assign(buffer, static_cast<std::size_t>(n));
  } else if (argv0 != nullptr) {
    path_storage() = argv0;
  }
  path_resolved = true;
}

const std::string& program_path() {
  return path_storage();
}

void set_program_path(std::string path) {
  path_storage() = std::move(path);
  path_resolved = true;
}

void defer_error_message(std::string line) {
  deferred_lines().push_back(std::move(line));
}

void end_process(int code) {
  shutdown_backend();
  std::fflush(stdout);
  for (const std::string& line : deferred_lines()) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  deferred_lines().clear();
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
