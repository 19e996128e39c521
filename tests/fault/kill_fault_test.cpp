// Saves and runs killed at random moments, with SIGKILL and with SIGTERM:
// every time, the program file and the bulletins are whole, old or new, and
// nothing is left beside them.  Where the file system cannot make unnamed
// files (shown here by hiding /proc, which linking one in needs), the new file
// has a name, and the catchable signal must remove it.  A SIGKILL between
// the link and the rename of a commit leaves a hidden copy, which the next
// writer must remove.  About 1.5 s for each of the six combinations (at
// least 8 kills each, at most 40).  And a run that is not killed leaves no
// process of its own behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

constexpr long long budget_us = 1500000;
constexpr int min_kills = 8;
constexpr int max_kills = 40;

struct Combination {
  const char* what;
  bool run;  // a bulletin run, else zamcfg set
  int sig;
  bool hide_proc;
};

TEST(KillFault, KilledSavesAndRunsLeaveWholeFilesAndNoLeftovers) {
  const Combination combinations[] = {
      {"run, SIGKILL", true, SIGKILL, false},
      {"run, SIGTERM", true, SIGTERM, false},
      {"set, SIGKILL", false, SIGKILL, false},
      {"set, SIGTERM", false, SIGTERM, false},
      {"run, SIGTERM, named new file", true, SIGTERM, true},
      {"set, SIGTERM, named new file", false, SIGTERM, true},
  };
  std::random_device seed_source;
  const unsigned seed = seed_source();
  std::mt19937 random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (const Combination& c : combinations) {
    SCOPED_TRACE(c.what);
    if (c.hide_proc && (sanitizer_build() || !can_mount_tmpfs())) {
      continue;
    }
    Board board;
    // Two states the files flip between: users A or B, days 10 or 20.
    const std::vector<UserSpec> users[2] = {new_users(1, 2), new_users(1, 3)};
    std::string bulletins[2][2];
    std::string images[2];
    const std::string days[2] = {"include_days=10", "include_days=20"};
    // The bulletins carry the days, which stay at 20 for the runs.
    for (int k = 0; k < 2; ++k) {
      board.set({days[k]});
      images[k] = read_file(board.program());
    }
    for (int k = 0; k < 2; ++k) {
      board.write_users(users[k]);
      ASSERT_EQ(board.run_zam().exit_code, 0);
      bulletins[k][0] = read_file(board.ascii_bulletin());
      bulletins[k][1] = read_file(board.ansi_bulletin());
    }
    const std::vector<std::string> base_names = list_dir(board.base());
    const std::vector<std::string> out_names = list_dir(board.out_dir());

    auto argv_for = [&](int k) {
      return c.run ? std::vector<std::string>{board.program()}
                   : std::vector<std::string>{zamcfg_binary(), "set", board.program(), days[k]};
    };
    SpawnOptions spawn;
    spawn.hide_proc = c.hide_proc;
    // How long one takes when left alone: the kills fall within that.
    long long took_us = 0;
    for (int k = 0; k < 2; ++k) {
      if (c.run) {
        board.write_users(users[k]);
      }
      const long long start = now_us();
      ASSERT_EQ(wait_program(start_program(argv_for(k), board.env(), spawn)), 0);
      took_us = std::max(took_us, now_us() - start);
    }

    const long long deadline = now_us() + budget_us;
    int kills = 0;
    for (; kills < min_kills || (kills < max_kills && now_us() < deadline); ++kills) {
      const int k = kills % 2;
      if (c.run) {
        board.write_users(users[k]);
      }
      std::uniform_int_distribution<long long> moment(0, took_us);
      const long long delay = moment(random);
      const pid_t pid = start_program(argv_for(k), board.env(), spawn);
      ASSERT_GT(pid, 0);
      usleep(static_cast<useconds_t>(delay));
      kill(pid, c.sig);
      wait_program(pid);
      SCOPED_TRACE(testing::Message() << "kill " << kills << " after " << delay << " us");

      if (c.sig == SIGKILL &&
          (list_dir(board.base()) != base_names || list_dir(board.out_dir()) != out_names)) {
        ASSERT_EQ(wait_program(start_program(argv_for(k), board.env(), spawn)), 0);
      }
      ASSERT_EQ(list_dir(board.base()), base_names);
      ASSERT_EQ(list_dir(board.out_dir()), out_names);
      const std::string image = read_file(board.program());
      ASSERT_TRUE(image == images[0] || image == images[1]) << "a torn program file";
      for (int file = 0; file < 2; ++file) {
        const std::string text =
            read_file(file == 0 ? board.ascii_bulletin() : board.ansi_bulletin());
        ASSERT_TRUE(text == bulletins[0][file] || text == bulletins[1][file])
            << "a torn bulletin: " << text.size() << " bytes";
      }
    }
  }
}

// A process of ours found running, or not reaped, once zam has exited would
// be left to init, which in a container may never reap it.  We stand in for
// init here (a subreaper), so that such a process comes to us.
TEST(KillFault, RunLeavesNoProcessBehind) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Board board;
  board.write_users(new_users(1, 300));
  ChildResult first = board.run_zam();  // makes the bulletins that the next run replaces
  ChildResult second = board.run_zam();
  errno = 0;
  const pid_t left = waitpid(-1, nullptr, WNOHANG);
  const int why = errno;
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(left, -1) << "a process of zam's was left behind";
  EXPECT_EQ(why, ECHILD);
}

}  // namespace
}  // namespace zam::test
