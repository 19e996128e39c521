#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zam::platform {
namespace {

// argv[0] found as execvp finds it, among these runnable files.
TEST(ResolveArgv0, SearchesPathAsExecvpDoes) {
  const std::set<std::string> runnable = {"/opt/zam/zam", "/usr/bin/zam", "./zam", "/bin/other"};
  auto is_runnable = [&](const std::string& path) { return runnable.count(path) != 0; };
  struct Row {
    const char* argv0;
    const char* path;
    const char* found;
  };
  const Row rows[] = {
      {      "zam", "/usr/local/bin:/opt/zam:/usr/bin", "/opt/zam/zam"},
      {      "zam",          "/usr/local/bin:/usr/bin", "/usr/bin/zam"},
      {      "zam",         "/usr/local/bin::/usr/bin",        "./zam"}, // an empty entry: the current directory
      {      "zam",                  "/usr/local/bin:",        "./zam"},
      {      "zam",                         "/nowhere",             ""},
      {"./bin/zam",                         "/usr/bin",    "./bin/zam"}, // a slash: taken as it is
      { "/srv/zam",                         "/usr/bin",     "/srv/zam"},
      {         "",                         "/usr/bin",             ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.argv0) + " in " + r.path);
    EXPECT_EQ(resolve_argv0(r.argv0, r.path, is_runnable), r.found);
  }
}

}  // namespace
}  // namespace zam::platform
