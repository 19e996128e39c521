/*
 * Finds a tool by name, runs it with a limit of 60 seconds and turns its result into one string
 * that a test can compare.
 */
#include "outside_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace zam::test {

std::string tool_path(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string path = dir + name;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
      return path;
    }
  }
  ADD_FAILURE() << name << " is not installed: ./scripts/check installs it when run as root";
  // This program does nothing but exit with a failure, so the caller still gets a result to
  // report.
  return "/bin/false";
}

ChildResult run_tool(std::vector<std::string> argv) {
  ChildOptions options;
  argv[0] = tool_path(argv[0]);
  options.argv = std::move(argv);
  options.timeout_ms = 60000;
  return run_child(options);
}

std::string output_or_failure(const ChildResult& result) {
  if (result.exit_code == 0) {
    return result.out;
  }
  return "exit " + std::to_string(result.exit_code) + ": " + result.out + result.err;
}

}  // namespace zam::test
