// Runs that start while saves land: zamcfg set renames a new program file into
// place again and again, and bulletin runs started meanwhile must read their
// settings from the image they were started from and succeed, every one.
// Bounded to about 6 s.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr long long budget_us = 6000000;

TEST(RunDuringSave, EveryRunStartedDuringSavesSucceeds) {
  Board board;
  board.write_users(new_users(1, 2));
  const long long deadline = now_us() + budget_us;
  const pid_t saver = fork();
  if (saver == 0) {
    for (int i = 0; now_us() < deadline; ++i) {
      ChildOptions options;
      options.argv = {zamcfg_binary(), "set", board.program(),
                      i % 2 == 0 ? "include_days=10" : "include_days=20"};
      options.env = board.env();
      if (run_child(options).exit_code != 0) {
        _exit(1);
      }
    }
    _exit(0);
  }
  ASSERT_GT(saver, 0);
  int runs = 0;
  int failures = 0;
  std::string first_failure;
  while (now_us() < deadline) {
    const ChildResult run = board.run_zam();
    ++runs;
    if (run.exit_code != 0) {
      if (failures++ == 0) {
        first_failure = "exit " + std::to_string(run.exit_code) + ": " + run.err;
      }
    }
  }
  EXPECT_EQ(wait_program(saver), 0) << "the saves failed";
  EXPECT_EQ(failures, 0) << "of " << runs << " runs; the first: " << first_failure;
  EXPECT_GE(runs, 20);
  EXPECT_NE(read_file(board.ascii_bulletin()).find("USER 000002"), std::string::npos);
}

}  // namespace
}  // namespace zam::test
