#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "platform/files/program_file.h"
#include "platform/process/processors.h"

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
      {"zam", "/usr/local/bin:/opt/zam:/usr/bin", "/opt/zam/zam"},
      {"zam", "/usr/local/bin:/usr/bin", "/usr/bin/zam"},
      {"zam", "/usr/local/bin::/usr/bin", "./zam"},  // an empty entry: the current directory
      {"zam", "/usr/local/bin:", "./zam"},
      {"zam", "/nowhere", ""},
      {"./bin/zam", "/usr/bin", "./bin/zam"},  // a slash: taken as it is
      {"/srv/zam", "/usr/bin", "/srv/zam"},
      {"", "/usr/bin", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.argv0) + " in " + r.path);
    EXPECT_EQ(resolve_argv0(r.argv0, r.path, is_runnable), r.found);
  }
}

}  // namespace
}  // namespace zam::platform

namespace zam::platform {
namespace {

std::set<int> allowed_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::set<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) {
        cpus.insert(cpu);
      }
    }
  }
  return cpus;
}

// A moved thread is not left tied to the processor it was moved to: it may
// run on every processor the process may, as before.
TEST(MoveToAnotherProcessor, TheThreadMayStillRunAnywhere) {
  const std::set<int> before = allowed_processors();
  ASSERT_FALSE(before.empty());
  for (int index = 0; index < 3; ++index) {
    std::set<int> in_thread;
    std::thread thread([&in_thread] {
      // Long enough for the move to happen while the thread waits or runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      in_thread = allowed_processors();
    });
    move_to_another_processor(thread, index);
    thread.join();
    EXPECT_EQ(in_thread, before) << "moved with index " << index;
  }
  EXPECT_EQ(allowed_processors(), before) << "the calling thread was moved instead";
}

}  // namespace
}  // namespace zam::platform
